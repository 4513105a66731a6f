#include "sdk/foundation/api/LXHTTPSignatureManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

namespace {

Json dictionaryOrEmpty(const Json& parameters) {
  return parameters.is_object() ? parameters : Json::object();
}

}  // namespace

std::string LXHTTPSignatureManager::signingString(const Json& parameters) {
  if (!parameters.is_object()) return {};
  std::vector<std::pair<const std::string*, const Json*>> entries;
  entries.reserve(parameters.size());
  size_t length = 0;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    entries.emplace_back(&it.key(), &it.value());
    length += it.key().size() + 18;
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return *a.first < *b.first; });

  std::string text;
  text.reserve(length);
  for (const auto& [key, value] : entries) {
    if (!text.empty()) text += '&';
    text += *key;
    text += '=';
    text += QWNetworkUtils::parameterValueText(*value);
  }
  return text;
}

Json LXHTTPSignatureManager::signParameters(const Json& parameters,
                                            const std::optional<std::string>& key) {
  // No parameters (or not a dictionary) are returned as an empty dictionary, unsigned.
  if (!parameters.is_object()) return Json::object();
  Json signedParameters = parameters;
  if (!key || key->empty()) return signedParameters;

  std::string pairs = signingString(signedParameters);
  std::string text;
  text.reserve(pairs.size() + key->size() + 5);
  text += pairs;
  text += "&key=";
  text += *key;
  std::string signature = KVEncryptUtils::md5(text);

  KVLogUtils::debug(KVLogTagNetwork, "[签名调试] 参数字符串: %@", pairs);
  KVLogUtils::debug(KVLogTagNetwork, "[签名调试] 生成签名: %@", signature);
  signedParameters["sign"] = std::move(signature);
  return signedParameters;
}

Json LXHTTPSignatureManager::addCommonParameters(const Json& parameters,
                                                 std::string_view gameVersion,
                                                 std::string_view sdkVersion,
                                                 std::string_view timezone) {
  Json result = dictionaryOrEmpty(parameters);
  result["ts"] = platform::Clock::nowMillis() / 1000;
  if (!gameVersion.empty()) result["ver"] = gameVersion;
  if (!sdkVersion.empty()) result["sdk_ver"] = sdkVersion;
  if (!timezone.empty()) result["tz"] = timezone;
  return result;
}

Json LXHTTPSignatureManager::buildRequestParameters(const Json& parameters,
                                                    const std::optional<std::string>& signKey,
                                                    std::string_view gameVersion,
                                                    std::string_view sdkVersion,
                                                    std::string_view timezone) {
  Json result =
      signParameters(addCommonParameters(parameters, gameVersion, sdkVersion, timezone), signKey);
  KVLogUtils::debug(KVLogTagNetwork, "[LXHTTPSignature] 最终请求参数: %@", result);
  return result;
}

std::string LXHTTPSignatureManager::generatePostmanParametersWithOriginalParams(
    const Json& parameters, const std::optional<std::string>& signKey, std::string_view gameVersion,
    std::string_view sdkVersion, std::string_view timezone) {
  Json finalParameters =
      buildRequestParameters(parameters, signKey, gameVersion, sdkVersion, timezone);
  std::string text;
  for (auto it = finalParameters.begin(); it != finalParameters.end(); ++it) {
    if (!text.empty()) text += '\n';
    text += it.key();
    text += ':';
    text += kv_stringFromValue(it.value());
  }
  return text;
}

std::string LXHTTPSignatureManager::kv_stringFromValue(const std::optional<Json>& value) {
  return value ? QWNetworkUtils::parameterValueText(*value) : std::string();
}

std::string LXHTTPSignatureManager::stringFromValue(const std::optional<Json>& value) {
  if (!value) return {};
  if (value->is_string()) return value->get<std::string>();
  return description(*value);
}

}  // namespace orvane
