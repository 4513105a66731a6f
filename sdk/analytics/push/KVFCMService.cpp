#include "sdk/analytics/push/KVFCMService.h"

#include "platform/base/format.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

namespace {

constexpr const char* kPath = "/api/qsdk/fcm";
constexpr const char* kMalformedMessage = "响应数据格式错误";

bool isBlank(const std::optional<std::string>& value) { return !value || value->empty(); }

void fail(const KVFCMService::Failure& failure, int64_t code, const char* description,
          const char* line) {
  KVLogUtils::error(KVLogTagAd, "%s", line);
  if (failure) failure(Error::withDescription(KVFCMService::kErrorDomain, code, description));
}

}  // namespace

KVFCMService::KVFCMService(Key) { KVLogUtils::info(KVLogTagAd, "KVFCMService initialized"); }

KVFCMService& KVFCMService::sharedService() { return ref(); }

std::shared_ptr<KVNetworkTask> KVFCMService::uploadFCMTokenWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
    const std::optional<std::string>& fcmToken, const Success& success, const Failure& failure) {
  if (isBlank(appId)) {
    fail(failure, kErrorAppIdMissing, "app_id不能为空", "FCM upload failed: app_id is required");
    return nullptr;
  }
  if (isBlank(uuid)) {
    fail(failure, kErrorUUIDMissing, "uuid不能为空", "FCM upload failed: uuid is required");
    return nullptr;
  }
  if (isBlank(fcmToken)) {
    fail(failure, kErrorTokenMissing, "fcm_token不能为空",
         "FCM upload failed: fcm_token is required");
    return nullptr;
  }
  return uploadFCMTokenWithRequest(KVFCMRequest::requestWithAppId(appId, uuid, fcmToken), success,
                                   failure);
}

std::shared_ptr<KVNetworkTask> KVFCMService::uploadFCMTokenWithRequest(
    const std::optional<KVFCMRequest>& request, const Success& success, const Failure& failure) {
  if (!request) {
    fail(failure, kErrorRequestMissing, "FCM上传请求参数不能为空",
         "FCM upload failed: request is nil");
    return nullptr;
  }
  KVLogUtils::info(KVLogTagAd, "Starting FCM token upload request for app_id: %@, uuid: %@",
                   request->app_id, KVLogUtils::tokenFingerprintForLogging(request->uuid));
  const Json parameters = request->toDictionary();
  KVLogUtils::debug(KVLogTagAd, "FCM upload request parameters: %@",
                    QWNetworkUtils::redactedForLogging(parameters));

  return LXHTTPService::POST(
      kPath, parameters,
      [success, failure](const KVNetworkResponse& answer) {
        KVLogUtils::info(KVLogTagAd, "FCM upload request completed with status: %ld",
                         answer.statusCode);
        KVFCMResponse response;
        std::optional<KVFCMResponse> parsed;
        if (answer.data) parsed = KVFCMResponse::responseFromDictionary(*answer.data);
        if (parsed) {
          response = *parsed;
          KVLogUtils::debug(KVLogTagAd, "Parsed FCM response: %@", response.description());
        } else {
          KVLogUtils::warning(KVLogTagAd, "Invalid response data format: %@", answer.data);
          // Without the server's envelope nothing was acknowledged: the status becomes the
          // failure's code, whatever it is.
          const int64_t code = answer.statusCode;
          KVLogUtils::warning(KVLogTagAd, "FCM upload failed with code: %ld, message: %@", code,
                              kMalformedMessage);
          if (failure) failure(Error::withDescription(kErrorDomain, code, kMalformedMessage));
          return;
        }
        if (response.isSuccess()) {
          KVLogUtils::info(KVLogTagAd, "FCM token upload successful, trace_id: %@",
                           response.trace_id);
          if (success) success(response);
          return;
        }
        const std::string message =
            response.message.empty() ? std::string("FCM令牌上传失败") : response.message;
        KVLogUtils::warning(KVLogTagAd, "FCM upload failed with code: %ld, message: %@",
                            response.code, message);
        if (failure) failure(Error::withDescription(kErrorDomain, response.code, message));
      },
      [failure](const KVNetworkResponse& answer) {
        const Error error = answer.error.value_or(
            Error::withDescription(kErrorDomain, answer.statusCode, "FCM令牌上传失败"));
        KVLogUtils::error(KVLogTagAd, "FCM upload network request failed: %@",
                          error.localizedDescription());
        if (failure) failure(error);
      });
}

std::string KVFCMService::description() const {
  return format("<%@: %p>", "KVFCMService", static_cast<const void*>(this));
}

}  // namespace orvane
