#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/system/URLSession.h"

namespace orvane {

// The handle of one request of the network utilities. Across retries it holds the data task of
// the current attempt. Safe from any thread.
class KVNetworkTask {
 public:
  KVNetworkTask(std::string taskID, std::shared_ptr<platform::URLSessionDataTask> dataTask);

  const std::string& taskID() const { return taskID_; }
  std::shared_ptr<platform::URLSessionDataTask> dataTask() const;
  void setDataTask(std::shared_ptr<platform::URLSessionDataTask> dataTask);
  bool isExecuting() const;
  bool isCancelled() const;

  // Nothing when already cancelled or before the first data task; otherwise cancels the data task
  // (a running one completes with -999) and marks the task cancelled, so no retry starts again.
  void cancel();

 private:
  const std::string taskID_;
  mutable std::mutex mutex_;
  std::shared_ptr<platform::URLSessionDataTask> dataTask_;
  bool isExecuting_ = true;
  bool isCancelled_ = false;
};

}  // namespace orvane
