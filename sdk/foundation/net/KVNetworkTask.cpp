#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

KVNetworkTask::KVNetworkTask(std::string taskID,
                             std::shared_ptr<platform::URLSessionDataTask> dataTask)
    : taskID_(std::move(taskID)), dataTask_(std::move(dataTask)) {
  isExecuting_ = !dataTask_ || dataTask_->state() == platform::URLSessionDataTask::State::Running;
}

std::shared_ptr<platform::URLSessionDataTask> KVNetworkTask::dataTask() const {
  std::lock_guard lock(mutex_);
  return dataTask_;
}

void KVNetworkTask::setDataTask(std::shared_ptr<platform::URLSessionDataTask> dataTask) {
  std::lock_guard lock(mutex_);
  dataTask_ = std::move(dataTask);
}

bool KVNetworkTask::isExecuting() const {
  std::lock_guard lock(mutex_);
  return isExecuting_;
}

bool KVNetworkTask::isCancelled() const {
  std::lock_guard lock(mutex_);
  return isCancelled_;
}

void KVNetworkTask::cancel() {
  std::shared_ptr<platform::URLSessionDataTask> running;
  {
    std::lock_guard lock(mutex_);
    if (isCancelled_ || !dataTask_) return;
    running = dataTask_;
    isExecuting_ = false;
    isCancelled_ = true;
  }
  // Outside the lock: a cancelled transfer may complete on another thread at once.
  running->cancel();
}

}  // namespace orvane
