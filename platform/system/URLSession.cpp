/*
 * Runs data tasks from creation to the completion handler. The session merges its configuration
 * into a request and registers the task; resume() either settles it at once or starts a transfer
 * with a timer. Cancellation, time-out and network answer then compete: the first to set finished_
 * under the task's mutex decides the outcome, which goes through post() to deliver() on the
 * delegate queue. There the task reports back to its session, which drops it and, once invalidated
 * and empty, tells the delegate. Handlers and delegate methods run with no mutex held.
 */
#include "platform/system/URLSession.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/AsciiText.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/PathMonitor.h"

namespace orvane::platform {
namespace {

// Pairs an error code with the text that makeURLError() puts into userInfo.
struct ErrorText {
  int64_t code;
  const char* text;
};

// The platform's descriptions.
constexpr ErrorText kErrorTexts[] = {
    {NSURLErrorUnknown, "unknown error"},
    {NSURLErrorCancelled, "cancelled"},
    {NSURLErrorBadURL, "bad URL"},
    {NSURLErrorTimedOut, "The request timed out."},
    {NSURLErrorUnsupportedURL, "unsupported URL"},
    {NSURLErrorCannotFindHost, "A server with the specified hostname could not be found."},
    {NSURLErrorCannotConnectToHost, "Could not connect to the server."},
    {NSURLErrorNetworkConnectionLost, "The network connection was lost."},
    {NSURLErrorDNSLookupFailed, "A server with the specified hostname could not be found."},
    {NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects"},
    {NSURLErrorResourceUnavailable, "resource unavailable"},
    {NSURLErrorNotConnectedToInternet, "The Internet connection appears to be offline."},
    {NSURLErrorBadServerResponse, "bad server response"},
    {NSURLErrorCannotDecodeContentData, "cannot decode raw data"},
    {NSURLErrorCannotParseResponse, "cannot parse response"},
    {NSURLErrorDataLengthExceedsMaximum, "resource exceeds maximum size"},
    {NSURLErrorSecureConnectionFailed,
     "An SSL error has occurred and a secure connection to the server cannot be made."},
    {NSURLErrorServerCertificateUntrusted, "The certificate for this server is invalid."},
};

// Clamping also keeps the later conversion to the scheduler's duration in range. NaN, infinity, 0
// and -5 give the default; 1,000,000 becomes 604,800.
double effectiveTimeout(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return URLRequest::kDefaultTimeoutInterval;
  return std::min(seconds, 7.0 * 24 * 3600);  // a week, the platform's longest resource time-out
}

// Names the work in the scheduler's failure messages: never the query, which may hold secrets.
std::string workLabel(uint64_t identifier, const URLRequest& request) {
  std::string label =
      "URLSessionDataTask " + std::to_string(identifier) + " " + request.HTTPMethod();
  if (const auto& url = request.URL()) {
    label += " " + url->scheme() + "://" + url->host().value_or("") + url->percentEncodedPath();
  }
  return label;
}

// Expects the request as it stands after redirects, so a POST that was redirected into a GET
// counts as a GET. Only no-store prevents storing; other Cache-Control directives have no effect
// here.
bool isCacheable(const URLRequest& request, const HTTPURLResponse& response) {
  if (request.HTTPMethod() != "GET" || response.statusCode() != 200) return false;
  const auto control = response.valueForHTTPHeaderField("Cache-Control");
  return !control || !containsIgnoringCase(*control, "no-store");
}

}  // namespace

// A code without a table entry still gives a valid error, just without a description. The failing
// URL is set even when it is empty.
Error makeURLError(int64_t code, const std::string& failingURL) {
  const char* text = nullptr;
  for (const auto& entry : kErrorTexts) {
    if (entry.code == code) text = entry.text;
  }
  Json userInfo = Json::object();
  userInfo[NSURLErrorFailingURLStringErrorKey] = failingURL;
  if (text) userInfo[NSLocalizedDescriptionKey] = text;
  return Error(NSURLErrorDomain, code, {}, std::move(userInfo));
}

// Configuration.

URLSessionConfiguration URLSessionConfiguration::ephemeralSessionConfiguration() {
  URLSessionConfiguration configuration;
  // Copies of this configuration share the one cache, because they copy the pointer. The
  // platform:: prefix is needed since URLCache names the method inside this class.
  configuration.setURLCache(std::make_shared<platform::URLCache>());
  return configuration;
}

std::shared_ptr<URLCache> URLSessionConfiguration::URLCache() const {
  if (usesSharedCache_) return platform::URLCache::shared();
  return cache_;
}

void URLSessionConfiguration::setURLCache(std::shared_ptr<platform::URLCache> cache) {
  // The flag tells "never set" from "set to null": after a null is passed, URLCache() returns null
  // instead of falling back to the shared cache.
  usesSharedCache_ = false;
  cache_ = std::move(cache);
}

// Task.

URLSessionDataTask::URLSessionDataTask(uint64_t identifier, URLRequest original, URLRequest current,
                                       std::weak_ptr<URLSession> session,
                                       dispatch::Queue delegateQueue, bool sessionInvalid,
                                       Completion completion)
    : identifier_(identifier),
      original_(std::move(original)),
      session_(std::move(session)),
      delegateQueue_(std::move(delegateQueue)),
      sessionInvalid_(sessionInvalid),
      current_(std::move(current)),
      completion_(std::move(completion)) {}

URLSessionDataTask::~URLSessionDataTask() { timeout_.cancel(); }

URLSessionDataTask::State URLSessionDataTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

URLRequest URLSessionDataTask::currentRequest() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::optional<HTTPURLResponse> URLSessionDataTask::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<Error> URLSessionDataTask::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Null when the session is gone or its configuration has no cache; callers then skip caching. The
// task holds its session weakly because the session holds its unfinished tasks strongly.
std::shared_ptr<URLCache> URLSessionDataTask::cache() const {
  if (auto session = session_.lock()) return session->configuration().URLCache();
  return nullptr;
}

// Returns an outcome if the task can be settled without the network, or nothing if a transfer is
// needed. It works on the caller's copy of the request and on const members, so it runs without
// the mutex. The order decides which error wins: an invalidated session gives -999 even for a bad
// URL.
std::optional<URLSessionDataTask::Outcome> URLSessionDataTask::checkBeforeStart(
    const URLRequest& request) const {
  const std::string failingURL = request.URL() ? request.URL()->absoluteString() : std::string();
  const auto failure = [&](int64_t code) {
    return Outcome{.response = {}, .data = {}, .error = makeURLError(code, failingURL)};
  };
  if (sessionInvalid_) return failure(NSURLErrorCancelled);
  const auto& url = request.URL();
  if (!url) return failure(NSURLErrorUnsupportedURL);
  if (!equalsIgnoringCase(url->scheme(), "http") && !equalsIgnoringCase(url->scheme(), "https")) {
    return failure(NSURLErrorUnsupportedURL);
  }
  if (!url->host() || url->host()->empty() ||
      !HTTPHeaderFields::isValidName(request.HTTPMethod())) {
    return failure(NSURLErrorBadURL);
  }
  if (const auto forced = PathMonitor::Sandbox::forcedPath();
      forced && forced->status != PathStatus::Satisfied) {
    return failure(NSURLErrorNotConnectedToInternet);
  }
  const int policy = request.cachePolicy();
  if (policy == NSURLRequestReturnCacheDataElseLoad ||
      policy == NSURLRequestReturnCacheDataDontLoad) {
    if (auto store = cache()) {
      if (auto cached = store->cachedResponseForRequest(request)) {
        return Outcome{.response = cached->response,
                       .data = std::move(cached->data),
                       .error = {},
                       .fromCache = true};
      }
    }
    // Reached only on a cache miss or without a cache; the ElseLoad policy falls through to the
    // network instead.
    if (policy == NSURLRequestReturnCacheDataDontLoad) {
      return failure(NSURLErrorResourceUnavailable);
    }
  }
  return std::nullopt;
}

void URLSessionDataTask::resume() {
  URLRequest request;
  {
    std::lock_guard lock(mutex_);
    // A second resume() finds the state Running and does nothing, and a task cancelled before its
    // start stays cancelled.
    if (state_ != State::Suspended || finished_) return;
    state_ = State::Running;
    request = current_;
  }
  if (auto early = checkBeforeStart(request)) {
    {
      std::lock_guard lock(mutex_);
      // A cancel() may have slipped in during the checks and posted its own outcome; posting here
      // too would complete the task twice.
      if (finished_) return;
      finished_ = true;
    }
    // No token or timer exists yet, so the empty token makes post() use the delegate queue
    // directly.
    post(std::move(*early), {});
    return;
  }

  const double timeout = effectiveTimeout(request.timeoutInterval());
  // Changes only the local copy handed to the network; currentRequest() keeps the interval as it
  // was set.
  request.setTimeoutInterval(timeout);
  auto self = shared_from_this();
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;  // cancelled meanwhile
    // Token and timer have to be in place before the transfer starts, since its callbacks may run
    // on another thread and take them at once.
    token_ = dispatch::ExternalWork::begin(workLabel(identifier_, request));
    timeout_ = delegateQueue_.after(
        std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(timeout)),
        [weak = weak_from_this()] {
          if (auto task = weak.lock()) task->finishLocally(NSURLErrorTimedOut);
        });
  }
  // Called without the mutex, which the callbacks lock. They hold the task strongly, so it
  // outlives its transfer even if the caller drops it.
  const uint64_t transfer = NetworkThread::shared()->start(
      std::move(request),
      [self](TransferResult result) {
        self->finishFromNetwork(Outcome{.response = std::move(result.response),
                                        .data = std::move(result.data),
                                        .error = std::move(result.error),
                                        .method = std::move(result.method)});
      },
      [self] { self->abandon(); });
  bool cancelNow = false;
  {
    std::lock_guard lock(mutex_);
    transfer_ = transfer;
    // If cancel() or the time-out ran before transfer_ was stored, finishLocally() had no transfer
    // to stop, so it is stopped here.
    cancelNow = finished_;
  }
  if (cancelNow) NetworkThread::shared()->cancel(transfer);
}

void URLSessionDataTask::cancel() { finishLocally(NSURLErrorCancelled); }

// Shared end for cancel() and the time-out. Token and timer are moved out under the lock and used
// after it, so no outside call happens while the mutex is held.
void URLSessionDataTask::finishLocally(int64_t code) {
  dispatch::ExternalWork token;
  dispatch::DelayedTask timer;
  std::optional<uint64_t> transfer;
  std::string failingURL;
  {
    std::lock_guard lock(mutex_);
    if (finished_ || state_ == State::Completed) return;
    finished_ = true;
    // A timed-out task still reads Running until its delivery; only a cancelled one shows
    // Canceling.
    if (code == NSURLErrorCancelled) state_ = State::Canceling;
    token = std::move(token_);
    timer = std::move(timeout_);
    transfer = transfer_;
    failingURL = current_.URL() ? current_.URL()->absoluteString() : std::string();
  }
  timer.cancel();
  if (transfer) {
    // With no network thread at hand the cancel is skipped, but the outcome is posted all the
    // same.
    if (auto network = NetworkThread::existing()) network->cancel(*transfer);
  }
  post(Outcome{.response = {}, .data = {}, .error = makeURLError(code, failingURL)},
       std::move(token));
}

void URLSessionDataTask::finishFromNetwork(Outcome outcome) {
  // The time-out stays armed until the delivery, on its own queue: once the outcome is decided it
  // finds nothing to do, and the network thread goes back to its transfers sooner.
  dispatch::ExternalWork token;
  {
    std::lock_guard lock(mutex_);
    // The time-out or cancel() came first, so the late answer is dropped.
    if (finished_) return;
    finished_ = true;
    token = std::move(token_);
  }
  post(std::move(outcome), std::move(token));
}

// Ends the task without a delivery: the token is released rather than completed and the handler
// isn't called. Setting finished_ makes a later cancel() or time-out return early. A delivery
// posted before this still runs.
void URLSessionDataTask::abandon() {
  dispatch::ExternalWork token;
  dispatch::DelayedTask timer;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    token = std::move(token_);
    timer = std::move(timeout_);
  }
  timer.cancel();
  token.release();
}

void URLSessionDataTask::post(Outcome outcome, dispatch::ExternalWork token) {
  // The closure owns the task until the delivery has run. It is mutable so that the outcome can be
  // moved out of it.
  dispatch::Task delivery = [self = shared_from_this(), outcome = std::move(outcome)]() mutable {
    self->deliver(std::move(outcome));
  };
  // Active only for a task that got as far as its transfer; a task cancelled before resume() takes
  // the other branch.
  if (token.isActive()) {
    token.complete(delegateQueue_, std::move(delivery));
  } else {
    delegateQueue_.async(std::move(delivery));
  }
}

// Runs once per task, as each caller of post() has first set finished_. Results are stored under
// the lock before the handler runs, so the handler can already read state(), response() and
// error().
void URLSessionDataTask::deliver(Outcome outcome) {
  Completion completion;
  URLRequest request;
  dispatch::DelayedTask timer;
  {
    std::lock_guard lock(mutex_);
    state_ = State::Completed;
    response_ = outcome.response;
    error_ = outcome.error;
    if (outcome.response) current_.setURL(outcome.response->URL());
    // The method is empty for cached and local outcomes, which leave the request alone. For a POST
    // that ended as a GET, both method and body change.
    if (!outcome.method.empty() && outcome.method != current_.HTTPMethod()) {
      current_.setHTTPMethod(outcome.method);
      current_.setHTTPBody(std::nullopt);  // a redirect turned it into a GET
    }
    // Moved out so that the handler and whatever it captured are freed after the call, even if the
    // task lives on.
    completion = std::move(completion_);
    request = current_;
    timer = std::move(timeout_);
  }
  // Stored before the handler runs and under the last hop's URL, because request was copied after
  // the update above. Cached outcomes are not written back.
  if (outcome.response && !outcome.fromCache && isCacheable(request, *outcome.response)) {
    if (auto store = cache()) {
      store->storeCachedResponse(
          CachedURLResponse{.response = *outcome.response, .data = outcome.data}, request);
    }
  }
  if (completion) {
    std::optional<std::string> data;
    // An answer with an empty body gives an empty string; only an error gives no data.
    if (!outcome.error) data = std::move(outcome.data);
    completion(std::move(data), std::move(outcome.response), outcome.error);
  }
  timer.cancel();
  // The error was copied, not moved, into the handler because the session needs it here. If the
  // session is gone, its delegate hears nothing.
  if (auto session = session_.lock()) session->taskDidComplete(*this, outcome.error);
}

// Session.

URLSession& URLSession::sharedSession() { return ref(); }

URLSession::URLSession(Key)
    : configuration_(URLSessionConfiguration::defaultSessionConfiguration()),
      delegateQueue_(dispatch::Queue::serial(kDelegateQueueLabel)),
      isShared_(true) {}

URLSession::URLSession(URLSessionConfiguration configuration,
                       std::optional<dispatch::Queue> delegateQueue,
                       std::shared_ptr<URLSessionDelegate> delegate)
    : configuration_(std::move(configuration)),
      delegateQueue_(delegateQueue ? *delegateQueue : dispatch::Queue::serial(kDelegateQueueLabel)),
      isShared_(false),
      delegate_(std::move(delegate)) {}

URLSession::~URLSession() = default;

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(
    URLSessionConfiguration configuration) {
  return std::make_shared<URLSession>(std::move(configuration), std::nullopt);
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(
    URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate,
    std::optional<dispatch::Queue> delegateQueue) {
  // Shared ownership is required: tasks and the invalidation step get their session through
  // weak_from_this().
  return std::make_shared<URLSession>(std::move(configuration), std::move(delegateQueue),
                                      std::move(delegate));
}

std::shared_ptr<URLSessionDelegate> URLSession::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(const URLRequest& request,
                                                                    DataTaskCompletion completion) {
  // The session's settings go into this copy, while the untouched request becomes
  // originalRequest().
  URLRequest current = request;
  for (const auto& [name, value] : configuration_.HTTPAdditionalHeaders().fields()) {
    if (!current.allHTTPHeaderFields().contains(name)) current.setValue(value, name);
  }
  // Tests whether a value was set, not what it is: an explicit 60 s beats a configured 10 s,
  // although 60 is also the default.
  if (!current.hasTimeoutInterval()) {
    current.setTimeoutInterval(configuration_.timeoutIntervalForRequest());
  }
  if (!current.hasCachePolicy()) current.setCachePolicy(configuration_.requestCachePolicy());

  // One lock covers both reading invalidated_ and registering the task. A concurrent invalidate()
  // therefore either finds the task in the map or the task is created as invalid.
  std::lock_guard lock(mutex_);
  const uint64_t identifier = nextIdentifier_++;
  std::shared_ptr<URLSessionDataTask> task(
      new URLSessionDataTask(identifier, request, std::move(current), weak_from_this(),
                             delegateQueue_, invalidated_, std::move(completion)));
  if (!invalidated_) tasks_[identifier] = task;
  return task;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithURL(const URL& url,
                                                                DataTaskCompletion completion) {
  return dataTaskWithRequest(URLRequest(url), std::move(completion));
}

void URLSession::invalidateAndCancel() { invalidate(true); }

void URLSession::finishTasksAndInvalidate() { invalidate(false); }

void URLSession::invalidate(bool cancelTasks) {
  if (isShared_) return;
  std::vector<std::shared_ptr<URLSessionDataTask>> tasks;
  {
    std::lock_guard lock(mutex_);
    if (invalidated_) return;
    invalidated_ = true;
    // Copied so that cancel() runs without the session's mutex, while completions on the delegate
    // queue may be erasing entries from the map.
    for (const auto& [identifier, task] : tasks_) tasks.push_back(task);
  }
  if (cancelTasks) {
    for (const auto& task : tasks) task->cancel();
  }
  // Covers a session with no tasks left, where no completion would trigger the notice. Going
  // through the queue keeps the delegate call there; if tasks remain, the check returns and the
  // last completion notifies.
  delegateQueue_.async([weak = weak_from_this()] {
    if (auto session = weak.lock()) session->notifyInvalidIfDone();
  });
}

void URLSession::taskDidComplete(URLSessionDataTask& task, const std::optional<Error>& error) {
  std::shared_ptr<URLSessionDelegate> delegate;
  std::shared_ptr<URLSessionDataTask> keep;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
    if (auto found = tasks_.find(task.taskIdentifier()); found != tasks_.end()) {
      // Takes the map's reference out of the locked block, so that dropping it can't destroy the
      // task under the mutex.
      keep = std::move(found->second);
      tasks_.erase(found);
    }
  }
  // Called unlocked, since the delegate may call back into the session and the mutex isn't
  // recursive. The invalidation check comes afterwards, so that notice follows the last task's.
  if (delegate) delegate->didCompleteWithError(*this, task, error);
  notifyInvalidIfDone();
}

void URLSession::notifyInvalidIfDone() {
  std::shared_ptr<URLSessionDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    // With two tasks left after invalidation, the first completion stops here because the map
    // still holds one; the second passes. The flag then blocks any repeat.
    if (!invalidated_ || invalidNotified_ || !tasks_.empty()) return;
    invalidNotified_ = true;
    // Moving the pointer ends the session's hold on the delegate, so delegate() already returns
    // null during the final call.
    delegate = std::move(delegate_);
  }
  if (delegate) delegate->didBecomeInvalidWithError(*this, std::nullopt);
}

}  // namespace orvane::platform
