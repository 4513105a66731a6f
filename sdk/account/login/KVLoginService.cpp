#include "sdk/account/login/KVLoginService.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVDeviceUtils.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

bool truthValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<int64_t>() != 0;
  if (value.is_number()) return value.get<double>() != 0;
  return !value.is_null();
}

}  // namespace

KVLoginService::KVLoginService(Key) { KVLogUtils::info(kTag, "KVLoginService initialized"); }

KVLoginService& KVLoginService::sharedService() { return ref(); }

std::string KVLoginService::loginURL() {
  std::string host = DeploymentSettings::current().dataHostURL;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + kLoginPath;
}

std::string KVLoginService::signingStringForParameters(const Json& body,
                                                       const std::string& signKey) {
  Json copy = body.is_object() ? body : Json::object();
  copy.erase("sign");
  if (auto guest = copy.find("is_guest"); guest != copy.end()) {
    *guest = truthValue(*guest) ? "true" : "false";
  }
  std::vector<std::string> keys;
  for (const auto& [key, value] : copy.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());

  std::string text;
  for (const auto& key : keys) {
    const Json& value = copy[key];
    if (value.is_string() && value.get_ref<const std::string&>().empty()) continue;
    if (!text.empty()) text += "&";
    text += key + "=" + orvane::description(value);
  }
  text += "&key=" + signKey;
  return text;
}

std::string KVLoginService::signatureForParameters(const Json& body, const std::string& signKey) {
  std::string digest = KVEncryptUtils::md5(signingStringForParameters(body, signKey));
  std::transform(digest.begin(), digest.end(), digest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return digest;
}

void KVLoginService::failLater(Failure failure, Error error) {
  if (!failure) return;
  platform::dispatch::mainQueue().async(
      [failure = std::move(failure), error = std::move(error)] { failure(error); });
}

std::shared_ptr<KVNetworkTask> KVLoginService::loginWithRequest(
    const std::shared_ptr<KVLoginRequest>& request, const Success& success, Failure failure) {
  if (!request) {
    KVLogUtils::error(kTag, "[KVLoginService] Login failed: request is nil");
    failLater(std::move(failure),
              Error(kErrorDomain, KVLoginServiceErrorNoRequest, "登录请求参数不能为空"));
    return nullptr;
  }
  KVLogUtils::info(kTag,
                   "[KVLoginService] Starting login request for app_id: %@, device_uuid: %@, "
                   "open_id: %@",
                   request->app_id, KVLogUtils::tokenFingerprintForLogging(request->device_uuid),
                   request->open_id);

  auto& config = OVConfigReader::sharedInstance();
  request->ver = config.appVersion().value_or("");
  request->sdk_ver = config.sdkVersion().value_or("");
  request->device_model = KVDeviceUtils::deviceModel();
  request->os_version = KVDeviceUtils::systemVersion();
  request->ts = static_cast<int64_t>(platform::Clock::nowSeconds() * 1000.0);
  request->tz = platform::Locale::current().timeZoneIdentifier();

  Json body = request->toNewDictionary();
  KVLogUtils::info(kTag, "[KVLoginService] New Login Request JSON: %@",
                   QWNetworkUtils::redactedForLogging(body));
  // The key is a secret of the deployment: it goes into the digest and nowhere else.
  std::string signature = signatureForParameters(body, config.eventSignKey());
  if (!signature.empty()) body["sign"] = signature;
  KVLogUtils::debug(kTag, "[KVLoginService] New Login request parameters: %@",
                    QWNetworkUtils::redactedForLogging(body));

  Json headers = {{"Authorization", config.eventAuthToken().value_or("")}};
  std::optional<std::string> openId = request->open_id;
  return KVNetworkUtils::POSTJSON(
      loginURL(), body, headers,
      [openId, success, failure](const KVNetworkResponse& answer) {
        handleAnswer(answer, openId, success, failure);
      },
      [failure](const KVNetworkResponse& answer) {
        Error error = answer.error.value_or(Error(kErrorDomain, answer.statusCode, "网络请求失败"));
        KVLogUtils::error(kTag, "[KVLoginService] New Login network request failed: %@",
                          error.localizedDescription());
        if (failure) failure(error);
      });
}

void KVLoginService::handleAnswer(const KVNetworkResponse& answer,
                                  const std::optional<std::string>& openId, const Success& success,
                                  const Failure& failure) {
  KVLogUtils::info(kTag, "[KVLoginService] New Login request completed with status: %ld",
                   answer.statusCode);
  std::optional<KVLoginResponse> response;
  if (answer.data && answer.data->is_object())
    response = KVLoginResponse::responseFromDictionary(*answer.data);
  if (!response) {
    KVLogUtils::warning(kTag, "[KVLoginService] Invalid new response data format: %@", answer.data);
    if (failure) failure(Error(kErrorDomain, answer.statusCode, "响应数据格式错误"));
    return;
  }
  KVLogUtils::debug(kTag, "[KVLoginService] Parsed new login response: %@", *response);
  KVLogUtils::info(kTag, "[KVLoginService] New Login Response JSON: %@",
                   QWNetworkUtils::redactedForLogging(*answer.data));

  if (response->isSuccess()) {
    KVLogUtils::info(kTag, "[KVLoginService] New Login successful for device_uuid: %@, token: %@",
                     KVLogUtils::tokenFingerprintForLogging(
                         response->data ? response->data->device_uuid : std::nullopt),
                     KVLogUtils::tokenFingerprintForLogging(
                         response->data ? response->data->access_token : std::nullopt));
    if (success) success(*response);
    return;
  }
  switch (response->code) {
    case 2001:
    case 2002:
    case 5003:
    case 401:
    case 1014:
      KVLogUtils::warning(kTag, "[KVLoginService] New Login returned code %ld for open_id: %@",
                          response->code, openId);
      if (success) success(*response);
      return;
    default:
      break;
  }
  KVLogUtils::warning(kTag, "[KVLoginService] New Login failed with code: %ld, message: %@",
                      response->code, response->message);
  if (failure) {
    failure(Error(kErrorDomain, response->code,
                  response->message.empty() ? "登录失败" : response->message));
  }
}

std::shared_ptr<KVNetworkTask> KVLoginService::loginWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& iosUuid,
    const std::optional<std::string>& countryCode, const Success& success, Failure failure) {
  if (isEmpty(appId)) {
    KVLogUtils::error(kTag, "[KVLoginService] Login failed: app_id is required");
    failLater(std::move(failure),
              Error(kErrorDomain, KVLoginServiceErrorNoAppId, "app_id不能为空"));
    return nullptr;
  }
  if (isEmpty(iosUuid)) {
    KVLogUtils::error(kTag, "[KVLoginService] Login failed: ios_uuid is required");
    failLater(std::move(failure),
              Error(kErrorDomain, KVLoginServiceErrorNoDeviceId, "ios_uuid不能为空"));
    return nullptr;
  }
  return loginWithRequest(KVLoginRequest::requestWithAppId(appId, iosUuid, countryCode), success,
                          std::move(failure));
}

std::string KVLoginService::description() const {
  return format("<%@: %p>", "KVLoginService", static_cast<const void*>(this));
}

}  // namespace orvane
