#include "sdk/foundation/net/QWNetworkUtils.h"

#include <algorithm>
#include <array>

#include "platform/base/AsciiText.h"
#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string fingerprint(const Json& value) {
  if (value.is_null()) return KVLogUtils::tokenFingerprintForLogging(std::nullopt);
  return KVLogUtils::tokenFingerprintForLogging(value.is_string() ? value.get<std::string>()
                                                                  : description(value));
}

Json redacted(const Json& value, int depth) {
  if (depth > QWNetworkUtils::kMaxDepth) return Json("<nested>");
  if (value.is_object()) {
    Json copy = Json::object();
    for (const auto& [key, member] : value.items()) {
      copy[key] = QWNetworkUtils::isSensitiveKey(key) ? Json(fingerprint(member))
                                                      : redacted(member, depth + 1);
    }
    return copy;
  }
  if (value.is_array()) {
    Json copy = Json::array();
    for (const auto& member : value) copy.push_back(redacted(member, depth + 1));
    return copy;
  }
  return value;
}

}  // namespace

std::string QWNetworkUtils::urlEncode(const std::optional<std::string>& text) {
  return text ? KVEncryptUtils::urlEncode(*text) : std::string();
}

std::string QWNetworkUtils::urlDecode(const std::optional<std::string>& text) {
  if (!text) return {};
  return KVEncryptUtils::urlDecode(*text).value_or(std::string());
}

std::string QWNetworkUtils::jsonStringFromObject(const Json& object) {
  if (!object.is_object() && !object.is_array()) return {};
  try {
    return object.dump();
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<Json> QWNetworkUtils::objectFromJsonString(std::string_view text) {
  return objectFromJsonData(text, false);
}

std::optional<Json> QWNetworkUtils::objectFromJsonData(std::string_view data, bool allowFragments) {
  if (data.empty()) return std::nullopt;
  Json parsed = parseOutsideJson(data);
  if (parsed.is_discarded()) return std::nullopt;
  if (!allowFragments && !parsed.is_object() && !parsed.is_array()) return std::nullopt;
  return parsed;
}

std::string QWNetworkUtils::queryStringFromParameters(const Json& parameters) {
  std::string query;
  if (!parameters.is_object()) return query;
  for (const auto& [key, value] : parameters.items()) {
    if (!query.empty()) query += '&';
    query += KVEncryptUtils::urlEncode(key);
    query += '=';
    query += KVEncryptUtils::urlEncode(parameterValueText(value));
  }
  return query;
}

std::string QWNetworkUtils::parameterValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return description(value);
}

bool QWNetworkUtils::isSensitiveKey(std::string_view name) {
  // The login identities count as secrets: the device UUID is the guest login's credential.
  static constexpr std::array<std::string_view, 8> kNames = {
      "access_token", "authorization", "fcm_token",   "token",
      "password",     "uuid",          "device_uuid", "ios_uuid"};
  const std::string lower = asciiLowercased(name);
  if (std::find(kNames.begin(), kNames.end(), lower) != kNames.end()) return true;
  return endsWith(lower, "token") || endsWith(lower, "key");
}

Json QWNetworkUtils::redactedForLogging(const Json& value) { return redacted(value, 0); }

std::string QWNetworkUtils::redactedURLForLogging(std::string_view url) {
  const size_t queryStart = url.find('?');
  if (queryStart == std::string_view::npos) return std::string(url);
  const size_t fragmentStart = url.find('#', queryStart);
  const std::string_view query = url.substr(queryStart + 1, fragmentStart == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : fragmentStart - queryStart - 1);
  std::string out(url.substr(0, queryStart + 1));
  size_t begin = 0;
  while (begin <= query.size()) {
    size_t end = query.find('&', begin);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(begin, end - begin);
    const size_t equals = pair.find('=');
    const std::string_view rawKey = pair.substr(0, equals);
    const std::string key = KVEncryptUtils::urlDecode(rawKey).value_or(std::string(rawKey));
    if (equals != std::string_view::npos && isSensitiveKey(key)) {
      const std::string_view rawValue = pair.substr(equals + 1);
      out += rawKey;
      out += '=';
      out += KVLogUtils::tokenFingerprintForLogging(
          KVEncryptUtils::urlDecode(rawValue).value_or(std::string(rawValue)));
    } else {
      out += pair;
    }
    if (end < query.size()) out += '&';
    begin = end + 1;
  }
  if (fragmentStart != std::string_view::npos) out += url.substr(fragmentStart);
  return out;
}

Error QWNetworkUtils::redactedErrorForLogging(const Error& error) {
  Error copy = error;
  if (!copy.userInfo.is_object()) return copy;
  auto failing = copy.userInfo.find(NSURLErrorFailingURLStringErrorKey);
  if (failing != copy.userInfo.end() && failing->is_string()) {
    *failing = redactedURLForLogging(failing->get<std::string>());
  }
  auto underlying = copy.userInfo.find(NSUnderlyingErrorKey);
  if (underlying != copy.userInfo.end()) {
    if (auto inner = Error::fromDictionary(*underlying)) {
      *underlying = redactedErrorForLogging(*inner).toDictionary();
    }
  }
  return copy;
}

std::string QWNetworkUtils::logTextForObject(const Json& value) {
  return redactedForLogging(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string QWNetworkUtils::cutForDump(std::string text) {
  if (text.size() <= kDumpLimit) return text;
  const size_t total = text.size();
  size_t end = kDumpLimit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  text += "…(" + std::to_string(total) + " bytes in all)";
  return text;
}

std::string QWNetworkUtils::dumpTextForObject(const Json& value) {
  return cutForDump(logTextForObject(value));
}

}  // namespace orvane
