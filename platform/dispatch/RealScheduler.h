#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/Fifo.h"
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
  // A queue's run-time state. A lane with work waits in ready_ (at most once) for a worker, which
  // then runs a bounded batch of its tasks in one go: a serial queue costs one hand-off per burst,
  // not one per task. An idle lane stays for reuse, buffers and all, until idle lanes are many.
  struct Lane {
    std::shared_ptr<detail::QueueState> queue;
    detail::Fifo<Entry> pending;
    size_t exclusivePending = 0;  // entries of `pending` that run alone, sync callers included
    int running = 0;
    bool exclusiveRunning = false;
    bool queued = false;  // waiting in ready_
    bool idle = false;    // nothing pending or running; swept once idle lanes are many
  };
  struct Loop {
    std::shared_ptr<detail::QueueState> queue;
    bool stopRequested = false;
    bool sleeping = false;
    std::condition_variable cv;
  };
  // Tasks taken from one lane, run outside the lock.
  struct Batch {
    Lane* lane = nullptr;
    const detail::QueueState* queue = nullptr;
    bool exclusive = false;
    uint64_t epoch = 0;  // discardEpoch_ when taken: a later discard drops what has not started
    std::vector<Task> tasks;
    size_t ran = 0;
  };
  // Threads to wake once the lock is released.
  struct Wake {
    int workers = 0;
    std::condition_variable* loop = nullptr;
    bool handoff = false;
    void add(const Wake& other);
  };
  using TimerKey = std::pair<Duration, uint64_t>;  // (deadline, order armed)

  struct Discarded {
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<detail::TimerState>> timers;
  };

  std::unique_lock<std::mutex> lockState() const;
  void signal(const Wake& wake);
  Lane& laneLocked(const std::shared_ptr<detail::QueueState>& queue);
  Lane* findLaneLocked(const detail::QueueState* queue);
  Loop& loopLocked(const std::shared_ptr<detail::QueueState>& queue);
  Wake postLocked(const std::shared_ptr<detail::QueueState>& queue, Task task, bool barrier);
  Wake pumpLocked(Lane& lane, bool selfAvailable);
  Wake readyLocked(Lane& lane, bool selfAvailable);
  bool recruitLocked(bool selfAvailable);
  void claimLocked(Lane& lane, bool exclusive);
  Wake takeLocked(Lane& lane, Batch& batch);
  void runBatch(Batch& batch);
  Wake finishBatchLocked(Batch& batch, std::vector<Task>& dropped);
  Wake finishLocked(const detail::QueueState* queue, bool exclusive, bool selfAvailable);
  void retireIfIdleLocked(Lane& lane);
  void sweepIdleLanesLocked();
  void fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now);
  Discarded takePendingLocked();
  void spinForWork();
  void workerMain();
  void timerMain();

  mutable std::mutex mutex_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> discardEpoch_{0};
  std::unordered_map<const detail::QueueState*, Lane> lanes_;
  size_t idleLanes_ = 0;
  std::unordered_map<const detail::QueueState*, Loop> loops_;
  std::condition_variable handoffCv_;

  detail::Fifo<Lane*> ready_;
  std::atomic<size_t> readyCount_{0};  // ready_.size(), for spinning workers to watch unlocked
  std::vector<std::thread> workers_;
  size_t starting_ = 0;  // workers started that have not looked for work yet
  size_t spinning_ = 0;  // workers looking for work before they park
  size_t sleepers_ = 0;  // parked workers not yet asked to wake
  size_t wakeups_ = 0;   // wake-ups asked for and not yet taken
  std::condition_variable workCv_;

  std::map<TimerKey, std::shared_ptr<detail::TimerState>> timers_;
  uint64_t timerSeq_ = 0;
  std::condition_variable timerCv_;
  std::thread timerThread_;

  std::map<uint64_t, std::string> external_;
  uint64_t externalSeq_ = 0;
};

}  // namespace orvane::platform::dispatch
