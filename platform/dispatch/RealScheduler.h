#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/Scheduler.h"

namespace orvane::platform::dispatch {

// The application's scheduler. Serial queues run one task at a time on a pool of worker threads
// (the pool grows while every worker is busy, so blocking tasks do not starve the others);
// concurrent and global queues run their tasks in parallel; the main queue and other run-loop
// queues run on the thread inside their RunLoop::run(). One thread keeps the timers on the host's
// monotonic clock.
class RealScheduler : public Scheduler {
 public:
  RealScheduler();
  ~RealScheduler() override;

  // Stops the workers and the timer thread: queued tasks and timers are dropped, running tasks
  // finish, run loops return, and later posts are ignored. Call from a thread that is not one of
  // this scheduler's workers. Idempotent.
  void shutdown();

  void discardPending() override;
  std::vector<std::string> outstandingExternalWork() const override;
  Duration now() const override;

  void post(const std::shared_ptr<detail::QueueState>& queue, Task task, bool barrier) override;
  void sync(const std::shared_ptr<detail::QueueState>& queue, Task& task, bool barrier) override;
  void arm(const std::shared_ptr<detail::TimerState>& timer) override;
  void disarm(const std::shared_ptr<detail::TimerState>& timer) override;
  bool wait(detail::Waitable& waitable, std::optional<Duration> timeout) override;
  void runLoop(const std::shared_ptr<detail::QueueState>& loop) override;
  void stopLoop(const std::shared_ptr<detail::QueueState>& loop) override;
  uint64_t beginExternalWork(std::string label) override;
  void endExternalWork(uint64_t id) override;

 private:
  struct Handoff {
    bool granted = false;
  };
  struct Entry {
    Task task;
    bool exclusive = false;
    std::shared_ptr<Handoff> handoff;  // a sync caller waiting for its turn
  };
  struct Lane {
    std::shared_ptr<detail::QueueState> queue;
    std::deque<Entry> pending;
    int running = 0;
    bool exclusiveRunning = false;
  };
  struct Job {
    std::shared_ptr<detail::QueueState> queue;
    Task task;
    bool exclusive = false;
  };
  struct Loop {
    std::shared_ptr<detail::QueueState> queue;
    std::deque<Job> jobs;
    bool stopRequested = false;
    std::condition_variable cv;
  };
  using TimerKey = std::pair<Duration, uint64_t>;  // (deadline, order armed)

  struct Discarded {
    std::vector<Entry> entries;
    std::vector<Job> jobs;
    std::vector<std::shared_ptr<detail::TimerState>> timers;
  };

  Lane& laneLocked(const std::shared_ptr<detail::QueueState>& queue);
  Loop& loopLocked(const std::shared_ptr<detail::QueueState>& queue);
  void postLocked(const std::shared_ptr<detail::QueueState>& queue, Task task, bool barrier);
  void pumpLocked(Lane& lane);
  void submitLocked(Job job);
  void runJob(Job& job);
  void finish(const detail::QueueState* queue, bool exclusive);
  void finishLocked(const detail::QueueState* queue, bool exclusive);
  void fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now);
  Discarded takePendingLocked();
  void workerMain();
  void timerMain();

  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<const detail::QueueState*, Lane> lanes_;
  std::unordered_map<const detail::QueueState*, Loop> loops_;
  std::condition_variable handoffCv_;

  std::deque<Job> jobs_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  std::condition_variable workCv_;

  std::map<TimerKey, std::shared_ptr<detail::TimerState>> timers_;
  uint64_t timerSeq_ = 0;
  std::condition_variable timerCv_;
  std::thread timerThread_;

  std::map<uint64_t, std::string> external_;
  uint64_t externalSeq_ = 0;
};

}  // namespace orvane::platform::dispatch
