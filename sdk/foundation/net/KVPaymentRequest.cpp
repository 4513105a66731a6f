#include "sdk/foundation/net/KVPaymentRequest.h"

#include <chrono>
#include <optional>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/UUID.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/URL.h"
#include "platform/system/URLRequest.h"
#include "platform/system/URLSession.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogTypes.h"
#include "sdk/foundation/net/KVNetworkRequestLog.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

using platform::dispatch::mainQueue;

namespace {

template <class... Args>
void note(uint64_t level, const char* format, const Args&... args) {
  KVNetworkRequestLog::note(level, KVLogTagNetwork, format, args...);
}

}  // namespace

std::shared_ptr<KVNetworkTask> KVPaymentRequest::post(const std::string& URLString,
                                                      const Json& parameters,
                                                      KVNetworkUtils::Callback success,
                                                      KVNetworkUtils::Callback failure) {
  const std::string requestID = platform::UUID::make();
  note(KVLogLevelDebug, "[NetworkUtils] 支付请求开始 - POST %@, ID: %@",
       QWNetworkUtils::redactedURLForLogging(URLString), requestID);
  note(KVLogLevelDebug, "[NetworkUtils] 完整请求URL: %@",
       QWNetworkUtils::redactedURLForLogging(URLString));
  note(KVLogLevelDebug, "[NetworkUtils] 请求参数: %@",
       KVNetworkRequestLog::parametersText(parameters, "无参数"));

  const DeploymentSettings settings = DeploymentSettings::current();
  const std::string json = QWNetworkUtils::jsonStringFromObject(parameters);
  std::optional<std::string> body;
  if (!json.empty()) {
    body = KVEncryptUtils::aesEncryptToBase64(json, settings.paymentAESKey, settings.paymentAESIV);
  }
  if (!body) {
    note(KVLogLevelError, "[NetworkUtils] 支付请求加密失败 - %@, ID: %@",
         QWNetworkUtils::redactedURLForLogging(URLString), requestID);
    if (failure) {
      KVNetworkResponse response;
      response.error = Error::withDescription(KVNetworkUtils::kPaymentErrorDomain,
                                              KVNetworkUtils::kPaymentEncryptErrorCode, "加密失败");
      response.requestID = requestID;
      KVNetworkUtils::trackHTTPError("payment_encrypt_error", 0, "加密失败");
      mainQueue().async([failure = std::move(failure), response] { failure(response); });
    }
    return nullptr;
  }

  platform::URLRequest request;
  request.setURL(platform::URL::withString(URLString));
  request.setHTTPMethod("POST");
  request.setTimeoutInterval(KVNetworkUtils::kPaymentTimeoutInterval);
  request.setValue("text/plain", "Content-Type");
  request.setHTTPBody(std::move(*body));
  note(KVLogLevelDebug, "[NetworkUtils] 支付请求加密完成，Content-Type: text/plain");

  const auto started = platform::Clock::monotonic();
  auto finish = [URLString, requestID, started, success = std::move(success),
                 failure = std::move(failure)](std::optional<std::string> data,
                                               const std::optional<platform::HTTPURLResponse>& http,
                                               std::optional<Error> error) {
    const double duration =
        std::chrono::duration<double>(platform::Clock::monotonic() - started).count();
    std::optional<Json> object;
    if (!error && data) object = QWNetworkUtils::objectFromJsonString(*data);
    const KVNetworkResponse response =
        KVNetworkResponse::fromAnswer(requestID, duration, http, std::move(object), error);
    const std::string shownURL = QWNetworkUtils::redactedURLForLogging(URLString);
    if (error) {
      note(KVLogLevelError, "[NetworkUtils] 支付请求失败 - %@, 错误: %@, 耗时: %.3fs, ID: %@",
           shownURL, error->localizedDescription(), response.duration, requestID);
      std::string path;
      if (auto url = platform::URL::withString(URLString)) {
        path = url->path();
        if (path.empty()) path = url->absoluteString();
      }
      KVNetworkUtils::trackHTTPError(path, response.statusCode, error->localizedDescription());
      if (failure) failure(response);
      return;
    }
    note(KVLogLevelInfo, "[NetworkUtils] 支付请求成功 - %@, 状态码: %ld, 耗时: %.3fs, ID: %@",
         shownURL, response.statusCode, response.duration, requestID);
    note(KVLogLevelDebug, "[NetworkUtils] 支付响应数据: %@",
         response.data ? QWNetworkUtils::logTextForObject(*response.data) : std::string("(null)"));
    if (success) success(response);
  };

  if (!request.URL()) {
    // Nothing to send: the failure arrives as the platform reports a bad URL.
    mainQueue().async([finish] {
      finish(std::nullopt, std::nullopt, platform::makeURLError(platform::NSURLErrorBadURL, ""));
    });
    return std::make_shared<KVNetworkTask>(requestID, nullptr);
  }
  auto dataTask = platform::URLSession::sharedSession().dataTaskWithRequest(
      request, [finish = std::move(finish)](std::optional<std::string> data,
                                            std::optional<platform::HTTPURLResponse> http,
                                            std::optional<Error> error) {
        mainQueue().async([finish, data = std::move(data), http = std::move(http),
                           error = std::move(error)]() mutable {
          finish(std::move(data), std::move(http), std::move(error));
        });
      });
  auto task = std::make_shared<KVNetworkTask>(requestID, dataTask);
  dataTask->resume();
  return task;
}

}  // namespace orvane
