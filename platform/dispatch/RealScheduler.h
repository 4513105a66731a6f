#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Fifo.h"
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
  void postLazily(const std::shared_ptr<detail::QueueState>& queue, Task task) override;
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
  // then runs a batch of its tasks in one go: a serial queue costs one hand-off per burst, not one
  // per task, and without sync callers waiting the worker takes all that is pending at once. An
  // idle lane stays for reuse, buffers and all, until idle lanes are many.
  struct Lane {
    std::shared_ptr<detail::QueueState> queue;
    Fifo<Entry> pending;
    size_t exclusivePending = 0;  // entries of `pending` that run alone, sync callers included
    size_t handoffsPending = 0;   // entries of `pending` that are sync callers
    int running = 0;
    bool exclusiveRunning = false;
    bool queued = false;  // waiting in ready_ (or lazyReady_)
    bool lazy = false;    // waiting in lazyReady_
    bool idle = false;    // nothing pending or running; swept once idle lanes are many
  };
  struct Loop {
    std::shared_ptr<detail::QueueState> queue;
    bool stopRequested = false;
    bool sleeping = false;
    std::condition_variable cv;
  };
  // Tasks taken from one lane, run outside the lock; what has not run when the batch stops stays
  // in `entries`.
  struct Batch {
    Lane* lane = nullptr;
    const detail::QueueState* queue = nullptr;
    bool exclusive = false;
    uint64_t epoch = 0;  // discardEpoch_ when taken: a later discard drops what has not started
    Fifo<Entry> entries;
  };
  // Threads to wake once the lock is released.
  struct Wake {
    int workers = 0;
    std::condition_variable* loop = nullptr;
    bool handoff = false;
    void add(const Wake& other);
  };

  struct Discarded {
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<detail::TimerState>> timers;
  };

  std::unique_lock<std::mutex> lockState() const;
  void signal(const Wake& wake);
  Lane& laneLocked(const std::shared_ptr<detail::QueueState>& queue);
  Lane* findLaneLocked(const detail::QueueState* queue);
  Loop& loopLocked(const std::shared_ptr<detail::QueueState>& queue);
  Wake postLocked(const std::shared_ptr<detail::QueueState>& queue, Task&& task, bool barrier);
  Wake pumpLocked(Lane& lane, bool selfAvailable);
  Wake readyLocked(Lane& lane, bool selfAvailable);
  bool recruitLocked(bool selfAvailable);
  void claimLocked(Lane& lane, bool exclusive);
  Wake takeLocked(Lane& lane, Batch& batch);
  void runBatch(Batch& batch);
  Wake finishBatchLocked(Batch& batch, Fifo<Entry>& dropped);
  // Signals `wake`, runs the batch and finishes it; called and returns with the lock held.
  void runAndFinishBatch(std::unique_lock<std::mutex>& lock, Batch& batch, const Wake& wake,
                         bool worker);
  // Moves the lanes posted lazily (if any) to ready_, with the workers they need woken;
  // `selfAvailable`: the calling worker looks at ready_ next.
  Wake releaseLazyLocked(bool selfAvailable);
  // Before the calling thread blocks: what it posted lazily must not wait for it.
  void releaseLazyBeforeBlocking();
  Wake finishLocked(const detail::QueueState* queue, bool exclusive, bool selfAvailable);
  void retireIfIdleLocked(Lane& lane);
  void sweepIdleLanesLocked();
  void fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now);
  // The timers as a binary min-heap on (deadline, order armed); each knows its index, so a
  // cancelled one leaves at once.
  void pushTimerLocked(std::shared_ptr<detail::TimerState> timer);
  std::shared_ptr<detail::TimerState> removeTimerLocked(size_t index);
  void placeTimerLocked(size_t index, std::shared_ptr<detail::TimerState> timer);
  void siftTimerUpLocked(size_t index);
  void siftTimerDownLocked(size_t index);
  Discarded takePendingLocked();
  void workerMain();
  void timerMain();

  // The state lock on a cache line of its own: threads waiting for it must not slow down the
  // fields that running tasks read.
  alignas(64) mutable std::mutex mutex_;
  alignas(64) std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> discardEpoch_{0};
  std::unordered_map<const detail::QueueState*, Lane> lanes_;
  size_t idleLanes_ = 0;
  // Lanes found lately, by the queue's address, so that a post to a busy queue skips the table;
  // emptied whenever lanes are swept.
  static constexpr size_t kLaneCacheSize = 16;
  std::array<std::pair<const detail::QueueState*, Lane*>, kLaneCacheSize> laneCache_{};
  std::unordered_map<const detail::QueueState*, Loop> loops_;
  std::condition_variable handoffCv_;

  Fifo<Lane*> ready_;
  // Lanes started by a lazy post, waiting for a batch to end (or its thread to block) before they
  // join ready_; like ready_, each with `queued` set.
  Fifo<Lane*> lazyReady_;
  std::atomic<bool> lazyWaiting_{false};  // lazyReady_ is not empty
  std::vector<std::thread> workers_;
  size_t starting_ = 0;  // workers started that have not looked for work yet
  size_t sleepers_ = 0;  // parked workers not yet asked to wake
  size_t wakeups_ = 0;   // wake-ups asked for and not yet taken
  std::condition_variable workCv_;

  std::vector<std::shared_ptr<detail::TimerState>> timers_;
  uint64_t timerSeq_ = 0;
  // When the timer thread looks at the timers next: the deadline it sleeps towards, the end of
  // time while it waits for one, the start while it is awake. A timer armed for later needs no
  // wake-up.
  Duration timerThreadWakes_ = Duration::min();
  std::condition_variable timerCv_;
  std::thread timerThread_;

  std::map<uint64_t, std::string> external_;
  uint64_t externalSeq_ = 0;
};

}  // namespace orvane::platform::dispatch
