#include "sdk/foundation/net/KVNetworkUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/base/AsciiText.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Files.h"
#include "platform/system/URLCache.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkRequestLog.h"
#include "sdk/foundation/net/KVPaymentRequest.h"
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

std::optional<platform::HTTPURLResponse> responseOf(
    const std::shared_ptr<platform::URLSessionDataTask>& task) {
  return task ? task->response() : std::nullopt;
}

template <class... Args>
void note(uint64_t level, uint64_t tag, const char* format, const Args&... args) {
  KVNetworkRequestLog::note(level, tag, format, args...);
}

// Strings only, non-empty names.
void addStringHeaders(const Json& headers, QWHTTPRequestSerializer& serializer,
                      bool skipContentType) {
  if (!headers.is_object()) return;
  for (const auto& [name, value] : headers.items()) {
    if (name.empty() || !value.is_string()) continue;
    if (skipContentType && equalsIgnoringCase(name, "content-type")) continue;
    serializer.setValue(value.get<std::string>(), name);
  }
}

}  // namespace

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
  const std::string lower = asciiLowercased(text);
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
    KVNetworkRequestLog::requestStarted(
        methodStringFromEnum(method), request->url, request->requestID(), parameters,
        request->snapshot->sessionManager->requestSerializer()->HTTPRequestHeaders().toDictionary(),
        request->headers);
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
    // What the next attempt would meet again: a cancel, a URL that cannot be sent (malformed, or
    // of a scheme not loaded), a redirect loop and an answer over the size limit.
    case platform::NSURLErrorCancelled:
    case platform::NSURLErrorBadURL:
    case platform::NSURLErrorUnsupportedURL:
    case platform::NSURLErrorHTTPTooManyRedirects:
    case platform::NSURLErrorDataLengthExceedsMaximum:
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
  const KVNetworkResponse response = KVNetworkResponse::fromAnswer(
      request->requestID(), request->elapsed(), responseOf(dataTask), object, std::nullopt);
  if (request->logging()) {
    const std::string method = request->retries ? methodStringFromEnum(request->method) : "POST";
    KVNetworkRequestLog::requestSucceeded(method, request->url, response);
  }
  if (auto self = KVNetworkUtils::existing()) {
    self->unregisterRequest(request->requestID());
  }
  if (request->success) request->success(response);
}

void KVNetworkUtils::failedFinally(const std::shared_ptr<Request>& request,
                                   const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                                   const Error& error) {
  const auto http = responseOf(dataTask);
  const KVNetworkResponse response = KVNetworkResponse::fromAnswer(
      request->requestID(), request->elapsed(), http, std::nullopt, error);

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
    KVNetworkRequestLog::requestFailed(method, url, shownMessage, error, response);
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
    KVNetworkRequestLog::jsonRequestStarted(url, requestID, parameters);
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
  return KVPaymentRequest::post(URLString, parameters, std::move(success), std::move(failure));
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

bool KVNetworkUtils::exportNetworkLogs(const std::string& path) {
  auto& self = sharedInstance();
  if (path.empty() || !std::filesystem::path(path).is_absolute()) {
    note(KVLogLevelError, KVLogTagNetwork, "[KVNetworkUtils] Export failed: invalid file path");
    return false;
  }
  const auto written =
      platform::Files::writeAtomically(path, self.requestLog_.collectedText(), 0600);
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
