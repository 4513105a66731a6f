#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane::bench {

// The floor of a serial queue: one thread, one lock, one condition variable, tasks one at a time.
class PlainWorkerQueue {
 public:
  PlainWorkerQueue() : worker_([this] { run(); }) {}
  ~PlainWorkerQueue() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    worker_.join();
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

  std::thread::native_handle_type nativeHandle() { return worker_.native_handle(); }

  // Returns once every task posted before it has run.
  void drain() {
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    post([&] {
      std::lock_guard lock(doneMutex);
      done = true;
      doneCv.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace orvane::bench
