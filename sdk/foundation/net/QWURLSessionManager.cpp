#include "sdk/foundation/net/QWURLSessionManager.h"

#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

using platform::dispatch::mainQueue;

// The task table and the queue that guards it, shared with the session's delegate so that the
// session never holds the manager itself.
struct QWURLSessionManager::State {
  explicit State(platform::dispatch::Queue queue) : delegateQueue(std::move(queue)) {}

  void remove(uint64_t identifier) {
    delegateQueue.sync([&] { taskDelegates.erase(identifier); });
  }

  const platform::dispatch::Queue delegateQueue;
  std::map<uint64_t, Json> taskDelegates;  // only on delegateQueue
};

class QWURLSessionManager::SessionDelegate : public platform::URLSessionDelegate {
 public:
  explicit SessionDelegate(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void didCompleteWithError(platform::URLSession&, platform::URLSessionDataTask& task,
                            const std::optional<Error>&) override {
    state_->remove(task.taskIdentifier());
  }

 private:
  std::shared_ptr<State> state_;
};

QWURLSessionManager::QWURLSessionManager() : QWURLSessionManager(std::nullopt) {}

QWURLSessionManager::QWURLSessionManager(
    const std::optional<platform::URLSessionConfiguration>& configuration)
    : operationQueue_(platform::dispatch::Queue::serial(kOperationQueueLabel)),
      state_(std::make_shared<State>(platform::dispatch::Queue::serial(kDelegateQueueLabel))),
      requestSerializer_(QWHTTPRequestSerializer::serializer()),
      responseSerializer_(QWHTTPResponseSerializer::serializer()) {
  session_ = platform::URLSession::sessionWithConfiguration(
      configuration.value_or(platform::URLSessionConfiguration::defaultSessionConfiguration()),
      std::make_shared<SessionDelegate>(state_), operationQueue_);
}

QWURLSessionManager::~QWURLSessionManager() {
  // Lets tasks still running finish (their completions find the manager gone) and releases the
  // session's delegate afterwards.
  if (session_) session_->finishTasksAndInvalidate();
}

const platform::dispatch::Queue& QWURLSessionManager::delegateQueue() const {
  return state_->delegateQueue;
}

std::shared_ptr<QWHTTPRequestSerializer> QWURLSessionManager::requestSerializer() const {
  std::lock_guard lock(serializersMutex_);
  return requestSerializer_;
}

void QWURLSessionManager::setRequestSerializer(
    std::shared_ptr<QWHTTPRequestSerializer> serializer) {
  if (!serializer) return;
  std::lock_guard lock(serializersMutex_);
  requestSerializer_ = std::move(serializer);
}

std::shared_ptr<QWHTTPResponseSerializer> QWURLSessionManager::responseSerializer() const {
  std::lock_guard lock(serializersMutex_);
  return responseSerializer_;
}

void QWURLSessionManager::setResponseSerializer(
    std::shared_ptr<QWHTTPResponseSerializer> serializer) {
  if (!serializer) return;
  std::lock_guard lock(serializersMutex_);
  responseSerializer_ = std::move(serializer);
}

std::shared_ptr<QWURLSessionManager::DataTask> QWURLSessionManager::dataTaskWithRequest(
    const platform::URLRequest& request, Success success, Failure failure) {
  std::weak_ptr<const QWURLSessionManager> weakSelf = weak_from_this();
  auto weakTask = std::make_shared<std::weak_ptr<DataTask>>();
  auto task = session_->dataTaskWithRequest(
      request, [weakSelf, weakTask, success = std::move(success), failure = std::move(failure)](
                   const std::optional<std::string>& data,
                   const std::optional<platform::HTTPURLResponse>& response,
                   const std::optional<Error>& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->complete(weakTask->lock(), data, response, error, success, failure);
      });
  *weakTask = task;
  return task;
}

void QWURLSessionManager::complete(const std::shared_ptr<DataTask>& task,
                                   const std::optional<std::string>& data,
                                   const std::optional<platform::HTTPURLResponse>& response,
                                   const std::optional<Error>& error, const Success& success,
                                   const Failure& failure) const {
  if (error) {
    logResponse(task, response, *error);
    if (failure) mainQueue().async([failure, task, error = *error] { failure(task, error); });
    return;
  }
  std::optional<Error> serializerError;
  auto object =
      responseSerializer()->responseObjectForResponse(response, data.value_or(""), serializerError);
  if (serializerError) {
    logResponse(task, response, *serializerError);
    if (failure) {
      mainQueue().async([failure, task, error = *serializerError] { failure(task, error); });
    }
    return;
  }
  if (isLoggingEnabled()) {
    log(__func__, __LINE__, "=== Response Start ===");
    if (task) log(__func__, __LINE__, format("Task ID: %ld", task->taskIdentifier()));
    if (response) {
      log(__func__, __LINE__, format("Status Code: %ld", response->statusCode()));
      log(__func__, __LINE__,
          format("Headers: %@",
                 QWNetworkUtils::dumpTextForObject(response->allHeaderFields().toDictionary())));
    }
    log(__func__, __LINE__,
        format("Response Object: %@",
               object ? QWNetworkUtils::dumpTextForObject(*object) : std::string("(null)")));
    log(__func__, __LINE__, "=== Response End ===");
  }
  if (success) {
    mainQueue().async([success, task, object = std::move(object)] { success(task, object); });
  }
}

void QWURLSessionManager::logResponse(const std::shared_ptr<DataTask>& task,
                                      const std::optional<platform::HTTPURLResponse>& response,
                                      const Error& error) const {
  if (!isLoggingEnabled()) return;
  log(__func__, __LINE__, "=== Response Start ===");
  if (task) log(__func__, __LINE__, format("Task ID: %ld", task->taskIdentifier()));
  if (response) {
    log(__func__, __LINE__, format("Status Code: %ld", response->statusCode()));
    log(__func__, __LINE__,
        format("Headers: %@",
               QWNetworkUtils::dumpTextForObject(response->allHeaderFields().toDictionary())));
  }
  log(__func__, __LINE__,
      format("NetworkError: %@", QWNetworkUtils::redactedErrorForLogging(error).description()));
  log(__func__, __LINE__, "=== Response End ===");
}

void QWURLSessionManager::didCompleteWithError(platform::URLSession& /*session*/, DataTask& task,
                                               const std::optional<Error>& /*error*/) {
  state_->remove(task.taskIdentifier());
}

void QWURLSessionManager::didBecomeInvalidWithError(platform::URLSession& /*session*/,
                                                    const std::optional<Error>& /*error*/) {}

size_t QWURLSessionManager::taskDelegateCount() const {
  size_t count = 0;
  state_->delegateQueue.sync([&] { count = state_->taskDelegates.size(); });
  return count;
}

void QWURLSessionManager::log(const char* function, int line, const std::string& text) const {
  if (!isLoggingEnabled()) return;
  platform::SystemLog::write("com.orvane", "QWNetwork", platform::LogType::Default, true,
                             format("[QWNetwork] %s:%d %@", function, line, text));
}

}  // namespace orvane
