#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/URLSession.h"
#include "sdk/foundation/net/QWHTTPRequestSerializer.h"
#include "sdk/foundation/net/QWHTTPResponseSerializer.h"

namespace orvane {

// Owns a URL session whose completions arrive on `operationQueue` (one at a time) and turns each
// completion into a success or failure callback on the main queue, after the response serializer
// has judged the answer. Own it through a shared_ptr: a task's completion holds the manager
// weakly, and once the manager is gone nothing is called.
//
// Request and answer dumps ("[QWNetwork] <function>:<line> <text>" in the system log, category
// "QWNetwork") are written only while logging is on, which it is not by default; secret values
// appear in them only as the token fingerprint.
//
// The serializers are swapped whole under a lock, so a request built on one thread while another
// installs new ones sees either the old or the new serializer, never a mix.
class QWURLSessionManager : public std::enable_shared_from_this<QWURLSessionManager> {
 public:
  using DataTask = platform::URLSessionDataTask;
  using Success = std::function<void(const std::shared_ptr<DataTask>& task,
                                     const std::optional<Json>& responseObject)>;
  // The task is null when the request could not be built.
  using Failure = std::function<void(const std::shared_ptr<DataTask>& task, const Error& error)>;

  static constexpr const char* kDelegateQueueLabel = "com.qwnetwork.session.queue";
  static constexpr const char* kOperationQueueLabel = "com.qwnetwork.session.operation";

  // init: the default configuration.
  QWURLSessionManager();
  // initWithSessionConfiguration: — none means the default configuration.
  explicit QWURLSessionManager(
      const std::optional<platform::URLSessionConfiguration>& configuration);
  virtual ~QWURLSessionManager();
  QWURLSessionManager(const QWURLSessionManager&) = delete;
  QWURLSessionManager& operator=(const QWURLSessionManager&) = delete;

  const std::shared_ptr<platform::URLSession>& session() const { return session_; }
  const platform::dispatch::Queue& operationQueue() const { return operationQueue_; }
  const platform::dispatch::Queue& delegateQueue() const;

  std::shared_ptr<QWHTTPRequestSerializer> requestSerializer() const;
  void setRequestSerializer(std::shared_ptr<QWHTTPRequestSerializer> serializer);
  std::shared_ptr<QWHTTPResponseSerializer> responseSerializer() const;
  void setResponseSerializer(std::shared_ptr<QWHTTPResponseSerializer> serializer);

  bool isLoggingEnabled() const { return loggingEnabled_.load(std::memory_order_relaxed); }
  void setLoggingEnabled(bool enabled) {
    loggingEnabled_.store(enabled, std::memory_order_relaxed);
  }

  // dataTaskWithRequest:success:failure: — an unstarted task; both callbacks receive it.
  std::shared_ptr<DataTask> dataTaskWithRequest(const platform::URLRequest& request,
                                                Success success, Failure failure);

  // URLSession:task:didCompleteWithError: — removes the task's entry, synchronously on
  // delegateQueue.
  void didCompleteWithError(platform::URLSession& session, DataTask& task,
                            const std::optional<Error>& error);
  // URLSession:didBecomeInvalidWithError: — nothing to do.
  void didBecomeInvalidWithError(platform::URLSession& session, const std::optional<Error>& error);

  // Entries of the task table (nothing adds them; completions remove them).
  size_t taskDelegateCount() const;

 protected:
  // One dump line, when logging is on.
  void log(const char* function, int line, const std::string& text) const;

 private:
  struct State;
  class SessionDelegate;

  void complete(const std::shared_ptr<DataTask>& task, const std::optional<std::string>& data,
                const std::optional<platform::HTTPURLResponse>& response,
                const std::optional<Error>& error, const Success& success,
                const Failure& failure) const;
  void logResponse(const std::shared_ptr<DataTask>& task,
                   const std::optional<platform::HTTPURLResponse>& response,
                   const Error& error) const;

  const platform::dispatch::Queue operationQueue_;
  const std::shared_ptr<State> state_;
  std::shared_ptr<platform::URLSession> session_;

  mutable std::mutex serializersMutex_;
  std::shared_ptr<QWHTTPRequestSerializer> requestSerializer_;
  std::shared_ptr<QWHTTPResponseSerializer> responseSerializer_;
  std::atomic<bool> loggingEnabled_{false};
};

}  // namespace orvane
