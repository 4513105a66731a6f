#include "sdk/foundation/net/KVNetworkUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Files.h"
#include "platform/system/URLCache.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/QWJSONRequestSerializer.h"
#include "sdk/foundation/net/QWJSONResponseSerializer.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

using platform::dispatch::mainQueue;

// Settings and the session built from them; never changed once made.
struct KVNetworkUtils::Snapshot {
  KVNetworkConfig config;
  std::shared_ptr<QWHTTPSessionManager> sessionManager;
};

// One request across its attempts. Touched on the calling thread for the first attempt and on
// the main queue afterwards, one step at a time.
struct KVNetworkUtils::Request {
  std::shared_ptr<const Snapshot> snapshot;
  KVHTTPMethod method = KVHTTPMethodGET;
  std::string url;
  Json parameters;
  Json headers;
  Callback success;
  Callback failure;
  std::shared_ptr<KVNetworkTask> task;
  int64_t attempts = 0;
  double baseInterval = 0.5;
  platform::Clock::Duration started{};
  bool retries = true;  // false for a JSON post

  const std::string& requestID() const { return task->taskID(); }
  bool logging() const { return snapshot->config.enableLogging; }
  double elapsed() const {
    return std::chrono::duration<double>(platform::Clock::monotonic() - started).count();
  }
};

namespace {

constexpr const char* kEventName = "SDK_HTTP_ERROR";

bool willLog(uint64_t level) {
  if (level <= KVLogLevelDebug && !KVLogUtils::isDebugEnvironment()) return false;
  return KVLogUtils::currentLogLevel() <= level;
}

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string parametersText(const Json& parameters, const char* none) {
  if (parameters.is_null() || parameters.is_discarded()) return none;
  return QWNetworkUtils::logTextForObject(parameters);
}

std::optional<platform::HTTPURLResponse> responseOf(
    const std::shared_ptr<platform::URLSessionDataTask>& task) {
  return task ? task->response() : std::nullopt;
}

// Strings only, non-empty names.
void addStringHeaders(const Json& headers, QWHTTPRequestSerializer& serializer,
                      bool skipContentType) {
  if (!headers.is_object()) return;
  for (const auto& [name, value] : headers.items()) {
    if (name.empty() || !value.is_string()) continue;
    if (skipContentType && lowercased(name) == "content-type") continue;
    serializer.setValue(value.get<std::string>(), name);
  }
}

}  // namespace

template <class... Args>
void KVNetworkUtils::note(uint64_t level, uint64_t tag, const char* format, const Args&... args) {
  if (!willLog(level)) return;
  std::string message = orvane::format(format, args...);
  if (auto self = KVNetworkUtils::existing()) self->collect(message);
  KVLogUtils::logWithLevel(level, tag, std::move(message));
}

KVNetworkUtils::KVNetworkUtils(Key) : random_(std::random_device{}()) {
  install(KVNetworkConfig::defaultConfig());
}

KVNetworkUtils::~KVNetworkUtils() {
  // Requests still in flight hold their snapshot, and through it the session that holds them;
  // let go of both so nothing outlives the process's teardown.
  std::map<std::string, Active> active;
  {
    std::lock_guard lock(activeTasksMutex_);
    active.swap(activeTasks_);
  }
  for (auto& [id, entry] : active) {
    if (!entry.request) continue;
    entry.request->snapshot.reset();
    entry.request->success = nullptr;
    entry.request->failure = nullptr;
    if (entry.request->task) entry.request->task->setDataTask(nullptr);
  }
}

KVNetworkUtils& KVNetworkUtils::sharedInstance() { return ref(); }

std::shared_ptr<const KVNetworkUtils::Snapshot> KVNetworkUtils::snapshot() const {
  std::lock_guard lock(snapshotMutex_);
  return snapshot_;
}

void KVNetworkUtils::install(const KVNetworkConfig& config) {
  auto made = std::make_shared<Snapshot>();
  made->config = config;

  auto sessionConfiguration = platform::URLSessionConfiguration::defaultSessionConfiguration();
  sessionConfiguration.setTimeoutIntervalForRequest(config.timeoutInterval);
  std::optional<platform::URL> base;
  if (!config.baseURL.empty()) base = platform::URL::withString(config.baseURL);
  made->sessionManager = std::make_shared<QWHTTPSessionManager>(base, sessionConfiguration);

  auto responseSerializer = QWJSONResponseSerializer::serializer();
  responseSerializer->setAcceptableContentTypes(
      {config.acceptableContentTypes.begin(), config.acceptableContentTypes.end()});
  made->sessionManager->setResponseSerializer(responseSerializer);
  auto requestSerializer = QWHTTPRequestSerializer::serializer();
  requestSerializer->setTimeoutInterval(config.timeoutInterval);
  requestSerializer->setValue("application/x-www-form-urlencoded", "Content-Type");
  made->sessionManager->setRequestSerializer(requestSerializer);
  made->sessionManager->setLoggingEnabled(config.enableLogging);

  {
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(made);
  }
  // The reachability manager is shared; taking it here makes it exist from set-up on.
  QWNetworkReachabilityManager::shared();
  note(KVLogLevelInfo, KVLogTagNetwork, "[NetworkUtils] 网络工具初始化完成，baseURL: %@",
       config.baseURL);
}

void KVNetworkUtils::replaceConfig(const std::function<void(KVNetworkConfig&)>& change) {
  std::lock_guard lock(snapshotMutex_);
  auto next = std::make_shared<Snapshot>(*snapshot_);
  change(next->config);
  snapshot_ = std::move(next);
}

void KVNetworkUtils::initWithConfig(const std::optional<KVNetworkConfig>& config) {
  sharedInstance().install(config.value_or(KVNetworkConfig::defaultConfig()));
}

void KVNetworkUtils::updateConfig(const std::optional<KVNetworkConfig>& config) {
  initWithConfig(config);
}

KVNetworkConfig KVNetworkUtils::currentConfig() { return sharedInstance().snapshot()->config; }

std::shared_ptr<QWHTTPSessionManager> KVNetworkUtils::sessionManager() {
  return sharedInstance().snapshot()->sessionManager;
}

// URLs.

bool KVNetworkUtils::isAbsoluteURLString(const std::string& text) {
  const std::string lower = lowercased(text);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

std::string KVNetworkUtils::fullURL(const Snapshot& snapshot, const std::string& path) {
  const std::string& base = snapshot.config.baseURL;
  if (isAbsoluteURLString(path) || base.empty()) return path;
  const auto& parsed = snapshot.sessionManager->baseURL();
  return (parsed ? parsed->absoluteString() : base) + path;
}

std::string KVNetworkUtils::fullURLString(const std::string& path) {
  return fullURL(*sharedInstance().snapshot(), path);
}

std::string KVNetworkUtils::methodStringFromEnum(KVHTTPMethod method) {
  switch (method) {
    case KVHTTPMethodGET:
      return "GET";
    case KVHTTPMethodPOST:
      return "POST";
    case KVHTTPMethodPUT:
      return "PUT";
    case KVHTTPMethodDELETE:
      return "DELETE";
    case KVHTTPMethodPATCH:
      return "PATCH";
    default:
      return "UNKNOWN";
  }
}

// Requests.

std::shared_ptr<KVNetworkTask> KVNetworkUtils::GET(const std::string& path, const Json& parameters,
                                                   Callback success, Callback failure) {
  return request(KVHTTPMethodGET, path, parameters, Json::object(), std::move(success),
                 std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::POST(const std::string& path, const Json& parameters,
                                                    Callback success, Callback failure) {
  return request(KVHTTPMethodPOST, path, parameters, Json::object(), std::move(success),
                 std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::PUT(const std::string& path, const Json& parameters,
                                                   Callback success, Callback failure) {
  return request(KVHTTPMethodPUT, path, parameters, Json::object(), std::move(success),
                 std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::DELETE(const std::string& path,
                                                      const Json& parameters, Callback success,
                                                      Callback failure) {
  return request(KVHTTPMethodDELETE, path, parameters, Json::object(), std::move(success),
                 std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::inAppPurchasePOST(const std::string& path,
                                                                 const Json& parameters,
                                                                 Callback success,
                                                                 Callback failure) {
  return POST(path, parameters, std::move(success), std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::request(KVHTTPMethod method,
                                                       const std::string& URLString,
                                                       const Json& parameters, const Json& headers,
                                                       Callback success, Callback failure) {
  auto request = std::make_shared<Request>();
  request->snapshot = sharedInstance().snapshot();
  request->method = method;
  request->url = fullURL(*request->snapshot, URLString);
  request->parameters = parameters;
  request->headers = headers.is_object() ? headers : Json::object();
  request->success = std::move(success);
  request->failure = std::move(failure);
  request->task = std::make_shared<KVNetworkTask>(platform::UUID::make(), nullptr);
  request->baseInterval = std::max(request->snapshot->config.retryInterval, 0.5);

  if (request->logging()) {
    const std::string shownURL = QWNetworkUtils::redactedURLForLogging(request->url);
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求开始 - %@ %@, ID: %@",
         methodStringFromEnum(method), shownURL, request->requestID());
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 完整请求URL: %@", shownURL);
    if (parameters.is_null() || parameters.is_discarded()) {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求参数: 无参数");
    } else {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求参数: %@",
           parametersText(parameters, "参数序列化失败"));
    }
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 默认请求头: %@",
         QWNetworkUtils::logTextForObject(request->snapshot->sessionManager->requestSerializer()
                                              ->HTTPRequestHeaders()
                                              .toDictionary()));
    if (!request->headers.empty()) {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 额外请求头: %@",
           QWNetworkUtils::logTextForObject(request->headers));
    }
  }
  attempt(request);
  return request->task;
}

void KVNetworkUtils::attempt(const std::shared_ptr<Request>& request) {
  if (!request->snapshot) return;  // torn down
  request->started = platform::Clock::monotonic();
  auto& manager = *request->snapshot->sessionManager;
  auto onSuccess = [request](const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                             const std::optional<Json>& object) {
    succeeded(request, dataTask, object);
  };
  auto onFailure = [request](const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                             const Error& error) { attemptFailed(request, dataTask, error); };

  std::shared_ptr<platform::URLSessionDataTask> dataTask;
  const Json& parameters = request->parameters;
  const Json& headers = request->headers;
  switch (request->method) {
    case KVHTTPMethodGET:
      dataTask = manager.GET(request->url, parameters, headers, nullptr, onSuccess, onFailure);
      break;
    case KVHTTPMethodPOST:
      dataTask = manager.POST(request->url, parameters, headers, nullptr, onSuccess, onFailure);
      break;
    case KVHTTPMethodPUT:
      dataTask = manager.PUT(request->url, parameters, headers, onSuccess, onFailure);
      break;
    case KVHTTPMethodDELETE:
      dataTask = manager.DELETE(request->url, parameters, headers, onSuccess, onFailure);
      break;
    case KVHTTPMethodPATCH:
      dataTask = manager.PATCH(request->url, parameters, headers, onSuccess, onFailure);
      break;
    default:
      note(KVLogLevelError, KVLogTagError, "[NetworkUtils] 不支持的请求方法: %ld", request->method);
      return;
  }
  request->task->setDataTask(dataTask);
  if (auto self = KVNetworkUtils::existing()) self->registerRequest(request);
}

bool KVNetworkUtils::shouldRetry(const Error& error, int64_t statusCode) {
  switch (error.code) {
    case platform::NSURLErrorCancelled:
      return false;
    case platform::NSURLErrorTimedOut:
    case platform::NSURLErrorCannotFindHost:
    case platform::NSURLErrorCannotConnectToHost:
    case platform::NSURLErrorNetworkConnectionLost:
    case platform::NSURLErrorDNSLookupFailed:
    case platform::NSURLErrorNotConnectedToInternet:
    case -1020:  // NSURLErrorDataNotAllowed
      return true;
    default:
      return statusCode == 0 || statusCode == 408 || statusCode == 429 ||
             (statusCode >= 500 && statusCode <= 599);
  }
}

double KVNetworkUtils::retryDelayForAttempt(int64_t attempt, double baseInterval, double random01) {
  const double base = std::max(baseInterval, 0.1);
  const double factor = std::pow(2.0, static_cast<double>(std::max<int64_t>(attempt, 1) - 1));
  const double delay = base * factor * (0.8 + 0.5 * std::clamp(random01, 0.0, 1.0));
  return std::min(delay, kMaximumRetryDelay);
}

double KVNetworkUtils::nextRandom() {
  std::lock_guard lock(randomMutex_);
  return static_cast<double>(random_()) / 4294967295.0;
}

void KVNetworkUtils::attemptFailed(const std::shared_ptr<Request>& request,
                                   const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                                   const Error& error) {
  if (!request->snapshot) return;
  const auto response = responseOf(dataTask);
  const int64_t status = response ? response->statusCode() : 0;
  const auto& config = request->snapshot->config;
  const bool retryable = request->retries && (request->method == KVHTTPMethodGET ||
                                              request->method == KVHTTPMethodPOST);
  auto self = KVNetworkUtils::existing();
  if (!self || !retryable || !config.enableRetry || !shouldRetry(error, status) ||
      request->attempts >= config.maxRetryCount) {
    failedFinally(request, dataTask, error);
    return;
  }
  request->attempts += 1;
  const double delay =
      retryDelayForAttempt(request->attempts, request->baseInterval, self->nextRandom());
  if (request->logging()) {
    note(KVLogLevelWarning, KVLogTagNetwork,
         "[NetworkUtils] 请求失败，准备重试(%ld/%ld)，延迟: %.2fs - %@ %@", request->attempts,
         config.maxRetryCount, delay, methodStringFromEnum(request->method),
         QWNetworkUtils::redactedURLForLogging(request->url));
  }
  mainQueue().after(std::chrono::duration_cast<platform::dispatch::Duration>(
                        std::chrono::duration<double>(delay)),
                    [request] {
                      // A request cancelled while it waited does not start again.
                      if (request->task && request->task->isCancelled()) {
                        failedFinally(
                            request, request->task->dataTask(),
                            platform::makeURLError(platform::NSURLErrorCancelled, request->url));
                        return;
                      }
                      attempt(request);
                    });
}

void KVNetworkUtils::succeeded(const std::shared_ptr<Request>& request,
                               const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                               const std::optional<Json>& object) {
  if (!request->snapshot) return;
  KVNetworkResponse response;
  response.data = object;
  if (auto http = responseOf(dataTask)) {
    response.statusCode = http->statusCode();
    response.headers = http->allHeaderFields().toDictionary();
  }
  response.duration = request->elapsed();
  response.requestID = request->requestID();
  if (request->logging()) {
    const std::string method = request->retries ? methodStringFromEnum(request->method) : "POST";
    note(KVLogLevelInfo, KVLogTagNetwork,
         "[NetworkUtils] 请求成功 - %@ %@, 状态码: %ld, 耗时: %.3fs, ID: %@", method,
         QWNetworkUtils::redactedURLForLogging(request->url), response.statusCode,
         response.duration, response.requestID);
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应头: %@",
         QWNetworkUtils::logTextForObject(response.headers));
    if (object) {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应数据: %@",
           QWNetworkUtils::logTextForObject(*object));
    } else {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应数据: 无数据");
    }
  }
  if (auto self = KVNetworkUtils::existing()) {
    self->unregisterRequest(request->requestID());
  }
  if (request->success) request->success(response);
}

void KVNetworkUtils::failedFinally(const std::shared_ptr<Request>& request,
                                   const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                                   const Error& error) {
  KVNetworkResponse response;
  response.error = error;
  const auto http = responseOf(dataTask);
  if (http) {
    response.statusCode = http->statusCode();
    response.headers = http->allHeaderFields().toDictionary();
  }
  response.duration = request->elapsed();
  response.requestID = request->requestID();

  std::string method = request->retries ? methodStringFromEnum(request->method) : "POST";
  if (method.empty()) method = "UNKNOWN";
  std::string url = request->url.empty() ? "unknown" : request->url;
  if (error.userInfo.is_object()) {
    auto failing = error.userInfo.find(NSURLErrorFailingURLStringErrorKey);
    if (failing != error.userInfo.end() && failing->is_string() &&
        !failing->get<std::string>().empty()) {
      url = failing->get<std::string>();
    } else if (http) {
      url = http->URL().absoluteString();
    }
  }
  const std::string message = error.localizedDescription();
  const std::string shownMessage = message.empty() ? "unknown error" : message;
  if (request->snapshot && request->logging()) {
    note(KVLogLevelError, KVLogTagNetwork,
         "[NetworkUtils] 请求失败 - %@ %@, 错误: %@, 耗时: %.3fs, ID: %@", method,
         QWNetworkUtils::redactedURLForLogging(url), shownMessage, response.duration,
         response.requestID);
    note(KVLogLevelError, KVLogTagNetwork, "[NetworkUtils] 错误详情: %@",
         QWNetworkUtils::redactedErrorForLogging(error).description());
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 失败响应头: %@",
         QWNetworkUtils::logTextForObject(response.headers));
  }
  std::string path = http ? http->URL().path() : std::string();
  if (path.empty()) path = url;
  trackHTTPError(path, response.statusCode, shownMessage);
  if (auto self = KVNetworkUtils::existing()) {
    self->unregisterRequest(request->requestID());
  }
  if (request->failure) request->failure(response);
}

void KVNetworkUtils::trackHTTPError(const std::string& path, int64_t statusCode,
                                    const std::string& message) {
  auto thinking = platform::ClassRegistry::instance<OVThinkingManagerByName>("OVThinkingManager");
  if (!thinking) return;
  // A URL's query may carry a token; the event keeps its shape without the secret.
  const std::string shownPath =
      path.empty() ? "unknown" : QWNetworkUtils::redactedURLForLogging(path);
  thinking->thinkingTrackEventWithKey(kEventName, Json{{"w_interface_path", shownPath},
                                                       {"w_http_code", std::to_string(statusCode)},
                                                       {"w_http_msg", message}});
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::POSTJSON(const std::string& URLString,
                                                        const Json& parameters, const Json& headers,
                                                        Callback success, Callback failure) {
  auto snapshot = sharedInstance().snapshot();
  const std::string requestID = platform::UUID::make();
  const std::string url = fullURL(*snapshot, URLString);
  if (snapshot->config.enableLogging) {
    const std::string shownURL = QWNetworkUtils::redactedURLForLogging(url);
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求开始 - POST %@, ID: %@",
         shownURL, requestID);
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 完整请求URL: %@", shownURL);
    if (parameters.is_null() || parameters.is_discarded()) {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求参数: 无参数");
    } else {
      note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求参数: %@",
           QWNetworkUtils::logTextForObject(parameters));
    }
  }
  auto serializer = QWJSONRequestSerializer::serializer();
  serializer->setTimeoutInterval(snapshot->config.timeoutInterval);
  const auto formHeaders =
      snapshot->sessionManager->requestSerializer()->HTTPRequestHeaders().toDictionary();
  addStringHeaders(formHeaders, *serializer, true);
  addStringHeaders(headers, *serializer, false);

  std::optional<Error> error;
  auto built = serializer->requestWithMethod("POST", url, parameters, error);
  if (!built) {
    const Error failed = error.value_or(Error());
    note(KVLogLevelError, KVLogTagNetwork, "[NetworkUtils] JSON请求序列化失败: %@",
         QWNetworkUtils::redactedErrorForLogging(failed).description());
    if (failure) {
      KVNetworkResponse response;
      response.error = failed;
      response.requestID = requestID;
      mainQueue().async([failure = std::move(failure), response] { failure(response); });
    }
    return nullptr;
  }

  auto request = std::make_shared<Request>();
  request->snapshot = std::move(snapshot);
  request->method = KVHTTPMethodPOST;
  request->url = url;
  request->parameters = parameters;
  request->success = std::move(success);
  request->failure = std::move(failure);
  request->retries = false;
  request->started = platform::Clock::monotonic();
  auto dataTask = request->snapshot->sessionManager->dataTaskWithRequest(
      *built,
      [request](const std::shared_ptr<platform::URLSessionDataTask>& task,
                const std::optional<Json>& object) { succeeded(request, task, object); },
      [request](const std::shared_ptr<platform::URLSessionDataTask>& task, const Error& failed) {
        failedFinally(request, task, failed);
      });
  request->task = std::make_shared<KVNetworkTask>(requestID, dataTask);
  sharedInstance().registerRequest(request);
  dataTask->resume();
  return request->task;
}

std::shared_ptr<KVNetworkTask> KVNetworkUtils::postPaymentRequest(const std::string& URLString,
                                                                  const Json& parameters,
                                                                  Callback success,
                                                                  Callback failure) {
  const std::string requestID = platform::UUID::make();
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 支付请求开始 - POST %@, ID: %@",
       QWNetworkUtils::redactedURLForLogging(URLString), requestID);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 完整请求URL: %@",
       QWNetworkUtils::redactedURLForLogging(URLString));
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求参数: %@",
       parametersText(parameters, "无参数"));

  const DeploymentSettings settings = DeploymentSettings::current();
  const std::string json = QWNetworkUtils::jsonStringFromObject(parameters);
  std::optional<std::string> body;
  if (!json.empty()) {
    body = KVEncryptUtils::aesEncryptToBase64(json, settings.paymentAESKey, settings.paymentAESIV);
  }
  if (!body) {
    note(KVLogLevelError, KVLogTagNetwork, "[NetworkUtils] 支付请求加密失败 - %@, ID: %@",
         QWNetworkUtils::redactedURLForLogging(URLString), requestID);
    if (failure) {
      KVNetworkResponse response;
      response.error =
          Error::withDescription(kPaymentErrorDomain, kPaymentEncryptErrorCode, "加密失败");
      response.requestID = requestID;
      trackHTTPError("payment_encrypt_error", 0, "加密失败");
      mainQueue().async([failure = std::move(failure), response] { failure(response); });
    }
    return nullptr;
  }

  platform::URLRequest request;
  request.setURL(platform::URL::withString(URLString));
  request.setHTTPMethod("POST");
  request.setTimeoutInterval(kPaymentTimeoutInterval);
  request.setValue("text/plain", "Content-Type");
  request.setHTTPBody(std::move(*body));
  note(KVLogLevelDebug, KVLogTagNetwork,
       "[NetworkUtils] 支付请求加密完成，Content-Type: text/plain");

  const auto started = platform::Clock::monotonic();
  auto finish = [URLString, requestID, started, success = std::move(success),
                 failure = std::move(failure)](std::optional<std::string> data,
                                               std::optional<platform::HTTPURLResponse> http,
                                               std::optional<Error> error) {
    KVNetworkResponse response;
    response.requestID = requestID;
    response.duration =
        std::chrono::duration<double>(platform::Clock::monotonic() - started).count();
    if (http) {
      response.statusCode = http->statusCode();
      response.headers = http->allHeaderFields().toDictionary();
    }
    const std::string shownURL = QWNetworkUtils::redactedURLForLogging(URLString);
    if (error) {
      response.error = error;
      note(KVLogLevelError, KVLogTagNetwork,
           "[NetworkUtils] 支付请求失败 - %@, 错误: %@, 耗时: %.3fs, ID: %@", shownURL,
           error->localizedDescription(), response.duration, requestID);
      std::string path;
      if (auto url = platform::URL::withString(URLString)) {
        path = url->path();
        if (path.empty()) path = url->absoluteString();
      }
      trackHTTPError(path, response.statusCode, error->localizedDescription());
      if (failure) failure(response);
      return;
    }
    if (data) response.data = QWNetworkUtils::objectFromJsonString(*data);
    note(KVLogLevelInfo, KVLogTagNetwork,
         "[NetworkUtils] 支付请求成功 - %@, 状态码: %ld, 耗时: %.3fs, ID: %@", shownURL,
         response.statusCode, response.duration, requestID);
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 支付响应数据: %@",
         response.data ? QWNetworkUtils::logTextForObject(*response.data) : std::string("(null)"));
    if (success) success(response);
  };

  std::shared_ptr<platform::URLSessionDataTask> dataTask;
  if (!request.URL()) {
    // Nothing to send: the failure arrives as the platform reports a bad URL.
    mainQueue().async([finish] {
      finish(std::nullopt, std::nullopt, platform::makeURLError(platform::NSURLErrorBadURL, ""));
    });
    return std::make_shared<KVNetworkTask>(requestID, nullptr);
  }
  dataTask = platform::URLSession::sharedSession().dataTaskWithRequest(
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

// Network.

std::string KVNetworkUtils::networkStatus() {
  switch (QWNetworkReachabilityManager::sharedManager().networkReachabilityStatus()) {
    case QWReachabilityStatusNotReachable:
      return "NotReachable";
    case QWReachabilityStatusReachableViaWiFi:
      return "ReachableViaWiFi";
    case QWReachabilityStatusReachableViaWWAN:
      return "ReachableViaWWAN";
    default:
      return "Unknown";
  }
}

bool KVNetworkUtils::isNetworkReachable() {
  return QWNetworkReachabilityManager::sharedManager().isReachable();
}

bool KVNetworkUtils::isWiFiNetwork() {
  return QWNetworkReachabilityManager::sharedManager().isReachableViaWiFi();
}

void KVNetworkUtils::startNetworkMonitoring(StatusCallback callback) {
  auto& self = sharedInstance();
  auto& reachability = QWNetworkReachabilityManager::sharedManager();
  std::optional<std::string> previous;
  {
    std::lock_guard lock(self.monitoringMutex_);
    previous = std::move(self.reachabilityCallbackIdentifier_);
    self.reachabilityCallbackIdentifier_.reset();
  }
  reachability.removeReachabilityStatusChangeBlockWithIdentifier(previous);
  auto identifier = reachability.addReachabilityStatusChangeBlock(
      [callback = std::move(callback)](QWReachabilityStatus) {
        const std::string status = networkStatus();
        note(KVLogLevelInfo, KVLogTagNetwork, "[NetworkUtils] 网络状态变化: %@", status);
        if (callback) callback(status);
      });
  {
    std::lock_guard lock(self.monitoringMutex_);
    self.reachabilityCallbackIdentifier_ = std::move(identifier);
  }
  reachability.startMonitoring();
}

void KVNetworkUtils::stopNetworkMonitoring() {
  auto& self = sharedInstance();
  std::optional<std::string> identifier;
  {
    std::lock_guard lock(self.monitoringMutex_);
    identifier = std::move(self.reachabilityCallbackIdentifier_);
    self.reachabilityCallbackIdentifier_.reset();
  }
  auto& reachability = QWNetworkReachabilityManager::sharedManager();
  reachability.removeReachabilityStatusChangeBlockWithIdentifier(identifier);
  reachability.stopMonitoring();
}

// Management.

void KVNetworkUtils::registerRequest(const std::shared_ptr<Request>& request) {
  std::lock_guard lock(activeTasksMutex_);
  activeTasks_[request->requestID()] = Active{request->task, request};
}

void KVNetworkUtils::unregisterRequest(const std::string& requestID) {
  std::lock_guard lock(activeTasksMutex_);
  activeTasks_.erase(requestID);
}

void KVNetworkUtils::cancelAllRequests() {
  auto& self = sharedInstance();
  std::map<std::string, Active> active;
  {
    std::lock_guard lock(self.activeTasksMutex_);
    active.swap(self.activeTasks_);
  }
  for (auto& [id, entry] : active) entry.task->cancel();
  note(KVLogLevelInfo, KVLogTagNetwork, "[NetworkUtils] 已取消所有网络请求");
}

size_t KVNetworkUtils::activeRequestCount() {
  auto& self = sharedInstance();
  std::lock_guard lock(self.activeTasksMutex_);
  return self.activeTasks_.size();
}

void KVNetworkUtils::cancelRequestsWithURL(const std::string& text) {
  auto& self = sharedInstance();
  std::vector<std::shared_ptr<KVNetworkTask>> matching;
  {
    std::lock_guard lock(self.activeTasksMutex_);
    for (auto it = self.activeTasks_.begin(); it != self.activeTasks_.end();) {
      auto dataTask = it->second.task->dataTask();
      const auto url = dataTask ? dataTask->currentRequest().URL() : std::nullopt;
      if (url && url->absoluteString().find(text) != std::string::npos) {
        matching.push_back(it->second.task);
        it = self.activeTasks_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& task : matching) task->cancel();
  note(KVLogLevelInfo, KVLogTagNetwork, "[NetworkUtils] 已取消URL包含 %@ 的网络请求",
       QWNetworkUtils::redactedURLForLogging(text));
}

Json KVNetworkUtils::networkStatistics() {
  return Json{{"averageResponseTime", 0},
              {"failedRequests", 0},
              {"successfulRequests", 0},
              {"totalBytes", 0},
              {"totalRequests", 0}};
}

void KVNetworkUtils::setCachePolicy(int policy) {
  // A changed copy is installed whole: requests being built elsewhere keep the one they copied.
  auto manager = sessionManager();
  auto serializer = manager->requestSerializer()->copy();
  serializer->setCachePolicy(policy);
  manager->setRequestSerializer(std::move(serializer));
}

void KVNetworkUtils::clearCache() {
  platform::URLCache::sharedURLCache().removeAllCachedResponses();
}

std::string KVNetworkUtils::cacheSize() {
  // The file style of a byte count: decimal units, as the platform shows them.
  const int64_t bytes = platform::URLCache::sharedURLCache().currentDiskUsage();
  if (bytes <= 0) return "Zero KB";
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return format("%lld bytes", bytes);
  if (bytes < 1000 * 1000) return format("%.0f KB", static_cast<double>(bytes) / 1e3);
  if (bytes < 1000 * 1000 * 1000) return format("%.1f MB", static_cast<double>(bytes) / 1e6);
  return format("%.2f GB", static_cast<double>(bytes) / 1e9);
}

void KVNetworkUtils::setVerboseLogging(bool enabled) {
  auto& self = sharedInstance();
  self.replaceConfig([enabled](KVNetworkConfig& config) { config.enableLogging = enabled; });
  self.snapshot()->sessionManager->setLoggingEnabled(enabled);
  note(KVLogLevelInfo, KVLogTagNetwork, "[KVNetworkUtils] Verbose logging %@",
       enabled ? "enabled" : "disabled");
}

void KVNetworkUtils::collect(const std::string& line) {
  std::lock_guard lock(logMutex_);
  collectedLines_.push_back(line);
  while (collectedLines_.size() > kCollectedLogLines) collectedLines_.pop_front();
}

bool KVNetworkUtils::exportNetworkLogs(const std::string& path) {
  auto& self = sharedInstance();
  if (path.empty() || !std::filesystem::path(path).is_absolute()) {
    note(KVLogLevelError, KVLogTagNetwork, "[KVNetworkUtils] Export failed: invalid file path");
    return false;
  }
  std::string text;
  {
    std::lock_guard lock(self.logMutex_);
    for (const auto& line : self.collectedLines_) {
      text += line;
      text += '\n';
    }
  }
  const auto written = platform::Files::writeAtomically(path, text, 0600);
  if (!written) {
    note(KVLogLevelError, KVLogTagNetwork, "[KVNetworkUtils] Export failed: %@", written.error);
    return false;
  }
  note(KVLogLevelInfo, KVLogTagNetwork, "[KVNetworkUtils] Network logs exported to: %@", path);
  return true;
}

std::string KVNetworkUtils::md5(const std::string& text) { return KVEncryptUtils::md5(text); }

Json KVNetworkUtils::signParameters(const Json& parameters, const std::string& key) {
  Json signedParameters = parameters.is_object() ? parameters : Json::object();
  std::vector<std::string> keys;
  for (const auto& [name, value] : signedParameters.items()) keys.push_back(name);
  std::sort(keys.begin(), keys.end());
  std::string text;
  for (const auto& name : keys) {
    const Json& value = signedParameters[name];
    if (!value.is_string() && !value.is_number() && !value.is_boolean()) continue;
    if (!text.empty()) text += '&';
    text += name + "=" + description(value);
  }
  text += key;
  signedParameters["sign"] = md5(text);
  return signedParameters;
}

Json KVNetworkUtils::signedParametersFrom(const Json& parameters, const std::string& key) {
  return signParameters(parameters, key);
}

}  // namespace orvane
