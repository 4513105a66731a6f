#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/ExternalWork.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/URL.h"
#include "platform/system/URLCache.h"
#include "platform/system/URLRequest.h"
#include "platform/system/URLResponse.h"

namespace orvane::platform {

// URL-loading errors: domain "NSURLErrorDomain", the platform's codes, and userInfo with
// "NSLocalizedDescription" and "NSErrorFailingURLStringKey".
inline constexpr char NSURLErrorDomain[] = "NSURLErrorDomain";
enum : int64_t {
  NSURLErrorUnknown = -1,
  NSURLErrorCancelled = -999,
  NSURLErrorBadURL = -1000,
  NSURLErrorTimedOut = -1001,
  NSURLErrorUnsupportedURL = -1002,
  NSURLErrorCannotFindHost = -1003,
  NSURLErrorCannotConnectToHost = -1004,
  NSURLErrorNetworkConnectionLost = -1005,
  NSURLErrorDNSLookupFailed = -1006,
  NSURLErrorHTTPTooManyRedirects = -1007,
  NSURLErrorResourceUnavailable = -1008,
  NSURLErrorNotConnectedToInternet = -1009,
  NSURLErrorBadServerResponse = -1011,
  NSURLErrorCannotDecodeContentData = -1016,
  NSURLErrorCannotParseResponse = -1017,
  NSURLErrorDataLengthExceedsMaximum = -1103,
  NSURLErrorSecureConnectionFailed = -1200,
  NSURLErrorServerCertificateUntrusted = -1202,
};
// The error record for `code`, with the platform's description of it.
Error makeURLError(int64_t code, const std::string& failingURL);

class URLSession;
class URLSessionDataTask;
using URLSessionTask = URLSessionDataTask;

// A session's delegate. The session holds it strongly, as the platform does, until the session
// is invalidated; an owner that is also the delegate of its session invalidates the session when
// it is done with it.
class URLSessionDelegate {
 public:
  virtual ~URLSessionDelegate() = default;
  // URLSession:task:didCompleteWithError: — on the delegate queue, in the same task as (and right
  // after) the task's completion handler.
  virtual void didCompleteWithError(URLSession& /*session*/, URLSessionDataTask& /*task*/,
                                    const std::optional<Error>& /*error*/) {}
  // URLSession:didBecomeInvalidWithError: — on the delegate queue, after the last task.
  virtual void didBecomeInvalidWithError(URLSession& /*session*/,
                                         const std::optional<Error>& /*error*/) {}
};

// A session's settings. The URL cache is the shared one unless set: the configuration looks it
// up when asked, so it never keeps the shared cache alive.
class URLSessionConfiguration {
 public:
  static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
  // Its own private cache instead of the shared one.
  static URLSessionConfiguration ephemeralSessionConfiguration();

  // Applies to requests that did not set their own time-out.
  double timeoutIntervalForRequest() const { return timeoutIntervalForRequest_; }
  void setTimeoutIntervalForRequest(double seconds) { timeoutIntervalForRequest_ = seconds; }
  // Added to every request that does not carry the field itself.
  const HTTPHeaderFields& HTTPAdditionalHeaders() const { return additionalHeaders_; }
  void setHTTPAdditionalHeaders(HTTPHeaderFields headers) {
    additionalHeaders_ = std::move(headers);
  }
  // Applies to requests that did not set their own policy.
  int requestCachePolicy() const { return requestCachePolicy_; }
  void setRequestCachePolicy(int policy) { requestCachePolicy_ = policy; }
  // Null when the session caches nothing.
  std::shared_ptr<platform::URLCache> URLCache() const;
  void setURLCache(std::shared_ptr<platform::URLCache> cache);

 private:
  double timeoutIntervalForRequest_ = 60.0;
  HTTPHeaderFields additionalHeaders_;
  int requestCachePolicy_ = NSURLRequestUseProtocolCachePolicy;
  bool usesSharedCache_ = true;
  std::shared_ptr<platform::URLCache> cache_;
};

// One request of a session. Created suspended; resume() starts it; it completes exactly once,
// on the session's delegate queue: with the body and response, or with an error (cancel() gives
// -999, the time-out -1001, a forced offline path -1009 at once, a failed transfer its code).
// Every method may be called from any thread.
class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
 public:
  // The platform's numbering.
  enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };
  using Completion =
      std::function<void(std::optional<std::string> data, std::optional<HTTPURLResponse> response,
                         std::optional<Error> error)>;

  ~URLSessionDataTask();

  uint64_t taskIdentifier() const { return identifier_; }
  State state() const;
  void resume();
  // Idempotent; a completed task stays as it is.
  void cancel();

  const URLRequest& originalRequest() const { return original_; }
  // The request as sent: the session's headers, time-out and cache policy applied; after a
  // followed redirect, its URL and method are the last hop's.
  URLRequest currentRequest() const;
  // Set once the task completed with an answer.
  std::optional<HTTPURLResponse> response() const;
  std::optional<Error> error() const;

 private:
  friend class URLSession;
  struct Outcome {
    std::optional<HTTPURLResponse> response;
    std::string data;
    std::optional<Error> error;
    bool fromCache = false;
    std::string method{};  // of the last request sent, when it went to the network
  };

  URLSessionDataTask(uint64_t identifier, URLRequest original, URLRequest current,
                     std::weak_ptr<URLSession> session, dispatch::Queue delegateQueue,
                     bool sessionInvalid, Completion completion);

  std::optional<Outcome> checkBeforeStart(const URLRequest& request) const;
  std::shared_ptr<platform::URLCache> cache() const;
  void finishLocally(int64_t code);
  void finishFromNetwork(Outcome outcome);
  void abandon();
  // Posts the delivery (through the transfer's token when there is one).
  void post(Outcome outcome, dispatch::ExternalWork token);
  void deliver(Outcome outcome);

  const uint64_t identifier_;
  const URLRequest original_;
  const std::weak_ptr<URLSession> session_;
  const dispatch::Queue delegateQueue_;
  const bool sessionInvalid_;

  mutable std::mutex mutex_;
  URLRequest current_;
  State state_ = State::Suspended;
  bool finished_ = false;  // the outcome is decided (delivery posted or the process stops)
  Completion completion_;
  std::optional<HTTPURLResponse> response_;
  std::optional<Error> error_;
  dispatch::ExternalWork token_;
  dispatch::DelayedTask timeout_;
  std::optional<uint64_t> transfer_;
};

// A URL session: makes data tasks and delivers their completions on its delegate queue (by
// default a serial queue of its own, "com.orvane.URLSession.delegate").
//
// What a task does with the configuration: the additional headers fill in fields the request
// lacks; the request's own time-out and cache policy win over the configuration's. The time-out
// runs from resume() to the answer as a scheduler timer on the delegate queue (so it moves with
// virtual time in tests); a time-out that is not a positive number is 60 s. Caching: a GET
// answered 200 without "no-store" is stored in the configuration's cache; the cache answers only
// for NSURLRequestReturnCacheDataElseLoad (else the network) and
// NSURLRequestReturnCacheDataDontLoad (else -1008). Every other policy loads from the network;
// there is no freshness model.
//
// Requests: only http and https (others -1002); a URL without a host, or a method that is not an
// HTTP token, -1000; GET and HEAD send no body; other methods send the body, and POST, PUT and
// PATCH an empty one when none is set. Redirects are followed (see NetworkThread).
//
// Make custom sessions with sessionWithConfiguration (they must be owned by a shared_ptr).
// invalidateAndCancel() cancels every task; finishTasksAndInvalidate() lets them finish; either
// way the delegate hears didBecomeInvalidWithError after the last task and is then released. A
// task made by an invalidated session completes with -999 once resumed (the platform raises
// there). The shared session ignores both calls.
class URLSession : public std::enable_shared_from_this<URLSession>,
                   public SharedInstance<URLSession> {
 public:
  using DataTaskCompletion = URLSessionDataTask::Completion;
  static constexpr const char* kDelegateQueueLabel = "com.orvane.URLSession.delegate";

  // The shared session (through Singletons; reset at teardown).
  explicit URLSession(Key);
  static URLSession& sharedSession();
  static std::shared_ptr<URLSession> sessionWithConfiguration(
      URLSessionConfiguration configuration);
  // sessionWithConfiguration:delegate:delegateQueue: — no queue gives a serial queue of its own.
  static std::shared_ptr<URLSession> sessionWithConfiguration(
      URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate,
      std::optional<dispatch::Queue> delegateQueue);

  URLSession(URLSessionConfiguration configuration, std::optional<dispatch::Queue> delegateQueue,
             std::shared_ptr<URLSessionDelegate> delegate = nullptr);
  ~URLSession();
  URLSession(const URLSession&) = delete;
  URLSession& operator=(const URLSession&) = delete;

  const URLSessionConfiguration& configuration() const { return configuration_; }
  const dispatch::Queue& delegateQueue() const { return delegateQueue_; }
  std::shared_ptr<URLSessionDelegate> delegate() const;

  // dataTaskWithRequest:completionHandler: — the task is suspended until resume().
  std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(const URLRequest& request,
                                                          DataTaskCompletion completion = nullptr);
  std::shared_ptr<URLSessionDataTask> dataTaskWithURL(const URL& url,
                                                      DataTaskCompletion completion = nullptr);

  void invalidateAndCancel();
  void finishTasksAndInvalidate();

 private:
  friend class URLSessionDataTask;

  void taskDidComplete(URLSessionDataTask& task, const std::optional<Error>& error);
  void invalidate(bool cancelTasks);
  void notifyInvalidIfDone();

  const URLSessionConfiguration configuration_;
  const dispatch::Queue delegateQueue_;
  const bool isShared_;

  mutable std::mutex mutex_;
  std::shared_ptr<URLSessionDelegate> delegate_;
  std::map<uint64_t, std::shared_ptr<URLSessionDataTask>> tasks_;  // made and not yet completed
  uint64_t nextIdentifier_ = 1;
  bool invalidated_ = false;
  bool invalidNotified_ = false;
};

}  // namespace orvane::platform
