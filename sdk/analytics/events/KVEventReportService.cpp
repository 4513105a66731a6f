#include "sdk/analytics/events/KVEventReportService.h"

#include "platform/base/ClassRegistry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/Queue.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagNetwork;
constexpr const char* kWhitespace = " \t\n\r\v\f";

std::string trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(kWhitespace);
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(kWhitespace);
  return text.substr(begin, end - begin + 1);
}

Error serviceError(int64_t code, const std::string& text) {
  return Error::withDescription(KVEventReportService::kErrorDomain, code, text);
}

void fail(const KVEventReportService::Failure& failure, const Error& error) {
  if (failure) failure(error);
}

}  // namespace

KVEventReportService& KVEventReportService::sharedService() { return ref(); }

KVEventReportService::KVEventReportService(Key)
    : authorizationToken_(OVConfigReader::sharedInstance().eventAuthToken().value_or("")) {}

void KVEventReportService::configureWithBaseURL(const std::string& baseURL) {
  if (baseURL.empty()) return;
  auto& service = sharedService();
  {
    std::lock_guard lock(service.mutex_);
    service.baseURL_ = baseURL;
  }
  KVLogUtils::info(kTag, "[EventReport] 更新基础域名: %@", baseURL);
}

void KVEventReportService::setAuthorizationToken(const std::string& token) {
  auto& service = sharedService();
  {
    std::lock_guard lock(service.mutex_);
    service.authorizationToken_ = token;
  }
  KVLogUtils::info(kTag, "[EventReport] 更新Authorization Token 指纹(memory_set): %@",
                   tokenFingerprintForLogging(token));
}

std::string KVEventReportService::baseURL() const {
  std::lock_guard lock(mutex_);
  return baseURL_.empty() ? DeploymentSettings::current().eventBaseURL : baseURL_;
}

std::string KVEventReportService::authorizationToken() const {
  std::lock_guard lock(mutex_);
  return authorizationToken_;
}

std::string KVEventReportService::resolvedBaseURL() const {
  std::string url = baseURL();
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}

std::optional<std::string> KVEventReportService::normalizedAuthorizationValue(
    const std::string& token) {
  const std::string value = trimmed(token);
  if (value.empty()) return std::nullopt;
  if (value.rfind("Bearer ", 0) == 0) return value;
  return "Bearer " + value;
}

std::string KVEventReportService::tokenFingerprintForLogging(
    const std::optional<std::string>& token) {
  return KVLogUtils::tokenFingerprintForLogging(token);
}

Json KVEventReportService::authorizationHeaders() const {
  Json headers = {{"Content-Type", "application/json"}};
  std::string token = KVAPIManager::sharedManager().getAccessToken().value_or("");
  const char* source = "loginAccessToken";
  if (token.empty()) {
    token = authorizationToken();
    source = token.empty() ? "none" : "serviceMemoryToken";
  }
  if (auto value = normalizedAuthorizationValue(token)) {
    headers["Authorization"] = *value;
    KVLogUtils::info(kTag,
                     "[EventReport] Authorization指纹(header_build) source=%@ raw={%@} "
                     "normalized={%@}",
                     source, tokenFingerprintForLogging(token), tokenFingerprintForLogging(*value));
  }
  return headers;
}

Error KVEventReportService::failureFromTransport(const KVNetworkResponse& response,
                                                 const char* fallback) {
  if (response.error) return *response.error;
  return serviceError(response.statusCode, fallback);
}

std::shared_ptr<KVNetworkTask> KVEventReportService::initializeEventReportingWithAppId(
    const std::string& appId, const std::string& krtId, InitSuccess success, Failure failure) {
  return initializeEventReportingWithRequest(
      KVEventReportInitRequest::requestWithAppId(appId, krtId), std::move(success),
      std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVEventReportService::initializeEventReportingWithRequest(
    const std::optional<KVEventReportInitRequest>& request, const InitSuccess& success,
    const Failure& failure) {
  if (!request) {
    fail(failure, serviceError(KVEventReportErrorNoInitRequest, "请求参数不能为空"));
    return nullptr;
  }
  if (KVAPIManager::sharedManager().isRefreshingLoginToken()) {
    const char* text = "登录Token刷新中，暂不发起事件初始化";
    KVLogUtils::info(kTag, "[EventReport] %@", text);
    fail(failure, serviceError(KVEventReportErrorInitWhileRefreshing, text));
    return nullptr;
  }
  const std::string url = resolvedBaseURL() + kInitPath;
  const Json body = request->toDictionary();
  KVLogUtils::info(kTag, "[EventReport] 发起初始化请求: %@, 参数: %@", url, body);

  std::weak_ptr<KVEventReportService> weak = weak_from_this();
  auto resend = [weak, request, success, failure] {
    if (auto self = weak.lock())
      self->initializeEventReportingWithRequest(request, success, failure);
  };
  auto answered = [weak, success, failure, resend](const KVNetworkResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    KVEventReportManager::sharedManager().updateServerTimeFromHeaders(response.headers);
    KVLogUtils::info(kTag, "[EventReport] 初始化请求完成 status=%ld", response.statusCode);
    std::optional<KVEventInitResponse> parsed;
    if (response.data) parsed = KVEventInitResponse::responseFromDictionary(*response.data);
    if (!parsed) {
      KVLogUtils::warning(kTag, "[EventReport] %@", "响应数据格式错误");
      fail(failure, serviceError(KVEventReportErrorInitResponseFormat, "响应数据格式错误"));
      return;
    }
    if (parsed->isSuccess()) {
      KVEventReportManager::sharedManager().updateWithInitResponse(parsed);
      if (success) success(*parsed);
      return;
    }
    if (self->handleAuthorizationCode(parsed->code, parsed->message, resend, failure)) return;
    KVLogUtils::warning(kTag, "[EventReport] 初始化失败 code=%ld message=%@", parsed->code,
                        parsed->message);
    fail(failure,
         serviceError(parsed->code, parsed->message.empty() ? "初始化失败" : parsed->message));
  };
  auto failed = [failure](const KVNetworkResponse& response) {
    const std::string text =
        response.error ? response.error->localizedDescription() : std::string("网络请求失败");
    KVLogUtils::error(kTag, "[EventReport] 初始化请求失败: %@",
                      text.empty() ? "网络请求失败" : text);
    fail(failure, failureFromTransport(response, "网络请求失败"));
  };
  return KVNetworkUtils::POSTJSON(url, body, authorizationHeaders(), std::move(answered),
                                  std::move(failed));
}

std::shared_ptr<KVNetworkTask> KVEventReportService::reportEventsWithRequest(
    const std::optional<KVEventAddRequest>& request, const AddSuccess& success,
    const Failure& failure) {
  if (!request || request->events.empty()) {
    fail(failure, serviceError(KVEventReportErrorNoEvents, "事件数据为空"));
    return nullptr;
  }
  if (KVAPIManager::sharedManager().isRefreshingLoginToken()) {
    const char* text = "登录Token刷新中，暂不发起事件上报";
    KVLogUtils::info(kTag, "[EventReport] %@", text);
    fail(failure, serviceError(KVEventReportErrorAddWhileRefreshing, text));
    return nullptr;
  }
  if (request->signKey.empty()) {
    fail(failure, serviceError(KVEventReportErrorNoSignKey, "缺少签名密钥"));
    return nullptr;
  }
  const std::string url = resolvedBaseURL() + kAddPath;
  const Json body = request->toDictionary();
  KVLogUtils::info(kTag, "[EventReport] 上报事件: %@, count=%lu", url, request->events.size());

  std::weak_ptr<KVEventReportService> weak = weak_from_this();
  auto answered = [weak, success, failure](const KVNetworkResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    KVEventReportManager::sharedManager().updateServerTimeFromHeaders(response.headers);
    std::optional<KVEventAddResponse> parsed;
    if (response.data) parsed = KVEventAddResponse::responseFromDictionary(*response.data);
    if (!parsed) {
      KVLogUtils::warning(kTag, "[EventReport] %@", "事件上报响应格式错误");
      fail(failure, serviceError(KVEventReportErrorAddResponseFormat, "事件上报响应格式错误"));
      return;
    }
    if (parsed->isSuccess()) {
      KVLogUtils::info(kTag, "[EventReport] 事件上报成功 traceId=%@, 完整响应: %@", parsed->traceId,
                       *response.data);
      if (success) success(*parsed);
      return;
    }
    // The pipeline has already taken its batch back and flushes it once it is ready again, so
    // the dialog's login never sends this request a second time.
    if (self->handleAuthorizationCode(parsed->code, parsed->message, nullptr, failure)) return;
    KVLogUtils::warning(kTag, "[EventReport] 事件上报失败 code=%ld message=%@, 完整响应: %@",
                        parsed->code, parsed->message, *response.data);
    fail(failure,
         serviceError(parsed->code, parsed->message.empty() ? "事件上报失败" : parsed->message));
  };
  auto failed = [failure](const KVNetworkResponse& response) {
    const std::string text =
        response.error ? response.error->localizedDescription() : std::string();
    KVLogUtils::error(kTag, "[EventReport] 事件上报网络失败: %@",
                      text.empty() ? "事件上报网络错误" : text);
    fail(failure, failureFromTransport(response, "事件上报网络错误"));
  };
  return KVNetworkUtils::POSTJSON(url, body, authorizationHeaders(), std::move(answered),
                                  std::move(failed));
}

bool KVEventReportService::handleAuthorizationCode(int64_t code, const std::string& message,
                                                   std::function<void()> resend,
                                                   const Failure& failure) {
  if (code == 401) {
    KVLogUtils::warning(kTag, "⚠️ 授权过期(401)，触发重新静默登录");
    platform::dispatch::mainQueue().async(
        [] { platform::NotificationCenter::defaultCenter().post(kForceSilentLoginNotification); });
    fail(failure, serviceError(401, message.empty() ? "授权过期" : message));
    return true;
  }
  if (code == 5003) {
    if (showing5003Dialog_.exchange(true)) {
      KVLogUtils::info(kTag, "⚠️ 5003弹窗已在显示中，忽略此次触发");
    } else {
      KVLogUtils::warning(kTag,
                          "⚠️ 账号已在其他设备登录(5003)，触发异地登录弹窗");
      show5003Dialog(std::move(resend));
    }
    fail(failure, serviceError(5003, message.empty() ? "账号已在其他设备登录" : message));
    return true;
  }
  return false;
}

void KVEventReportService::show5003Dialog(std::function<void()> resend) {
  std::weak_ptr<KVEventReportService> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, resend = std::move(resend)] {
    auto self = weak.lock();
    if (!self) return;
    auto dialog =
        platform::ClassRegistry::instance<KVLoginDialogManagerByName>("KVLoginDialogManager");
    if (!dialog) {
      self->showing5003Dialog_.store(false);
      return;
    }
    dialog->showAsyncLoginDialogWithCompletion(
        [weak, resend](bool success, const Json&, const std::optional<Error>&) {
          auto self = weak.lock();
          if (!self) return;
          self->showing5003Dialog_.store(false);
          if (success && resend) resend();
        });
  });
}

}  // namespace orvane
