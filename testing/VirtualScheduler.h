#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/dispatch/Scheduler.h"

namespace orvane::platform::dispatch {

// The tests' scheduler. Every queue runs on the thread that made the scheduler (the test's
// thread) in a deterministic order, and time moves only when the test says so. While installed it
// is the Clock's source: monotonic time is the virtual time elapsed, wall time a settable epoch
// plus that.
//
// Order: tasks run in the order they became due; a delayed task or timer tick becomes due when
// virtual time reaches its deadline, in order of (deadline, order armed). Posts from other threads
// join at the current virtual time, in arrival order.
//
// Outside work: while ExternalWork tokens are outstanding and nothing is due, the scheduler waits
// in real time for a post, for at most the settle period. runUntilIdle() then fails, naming the
// tokens; advance() and blocking waits let virtual time move on (and do not wait again until the
// next post from another thread), so a server that never answers is met by the client's own
// time-out.
//
// Blocking waits (sync, Semaphore::wait, Group::wait) on the test's thread run other due work
// nested, never tasks of a serial queue already running on this thread's stack, and move virtual
// time towards their deadline as above. A wait from another thread blocks that thread in real time.
//
// A sync from another thread (a vendor's callback thread) takes its turn in the queue's order on
// the test's thread, which then waits while the other thread runs the task. When that task syncs
// onto a second queue, the second queue's earlier tasks and then that sync's turn run on the
// test's thread nested in the first turn, so the chain works as it does under the real
// scheduler. A nested sync onto a queue held further down the test thread's stack can never be
// granted: it fails at once, naming both queues, and is dropped.
//
// Test API calls belong to the test's thread.
class VirtualScheduler : public Scheduler {
 public:
  using FailureHandler = std::function<void(std::string_view message)>;
  using Hook = std::function<void()>;

  VirtualScheduler();
  ~VirtualScheduler() override;

  // Runs everything due now, including what those tasks post. Never moves time, so a repeating
  // timer never keeps it busy. False (after reporting a failure) when outside work stays
  // outstanding for the settle period.
  bool runUntilIdle();
  // Moves time forward by `by`, firing each timer at its deadline with the clock showing that
  // time while its tick runs.
  void advance(Duration by);
  // Runs due work and waits in real time for posts from other threads until `predicate` holds or
  // `realTimeout` passes. Never moves virtual time. Returns the predicate's last value.
  bool runUntil(const std::function<bool()>& predicate,
                std::chrono::milliseconds realTimeout = std::chrono::seconds(10));

  // Whether a task, or a timer tick whose time has come, waits to run on the test's thread now.
  bool hasRunnableWork();

  void setSettlePeriod(std::chrono::milliseconds period);
  // Sets the wall clock to `sinceEpoch` now; it then moves with virtual time.
  void setWallTime(Clock::Duration sinceEpoch);
  // Reports failures; the default writes an error to the system log. The test environment routes
  // them to the test framework.
  void setFailureHandler(FailureHandler handler);
  // For the scheduler's own tests: runs on the test's thread each time a wait for posts from
  // other threads has looked for work, found none, and is about to wait, to widen that window.
  void setBeforeOutsideWaitHook(Hook hook);

  void discardPending() override;
  std::vector<std::string> outstandingExternalWork() const override;
  Duration now() const override;

  void post(const std::shared_ptr<detail::QueueState>& queue, Task task, bool barrier) override;
  void sync(const std::shared_ptr<detail::QueueState>& queue, Task& task, bool barrier) override;
  void arm(const std::shared_ptr<detail::TimerState>& timer) override;
  void disarm(const std::shared_ptr<detail::TimerState>& timer) override;
  bool wait(detail::Waitable& waitable, std::optional<Duration> timeout) override;
  void wake() override;
  void runLoop(const std::shared_ptr<detail::QueueState>& loop) override;
  void stopLoop(const std::shared_ptr<detail::QueueState>& loop) override;
  uint64_t beginExternalWork(std::string label) override;
  void endExternalWork(uint64_t id) override;

 protected:
  void didInstall() override;
  void didUninstall() override;

 private:
  struct Entry {
    std::shared_ptr<detail::QueueState> queue;
    Task task;
    bool exclusive = false;
    int syncCaller = -1;  // the turn of a sync made on this thread: see detail::TaskFrame
  };
  using TimerKey = std::pair<Duration, uint64_t>;  // (deadline, order armed)
  class VirtualClock;
  struct TimeState;

  bool isOwnerThread() const { return std::this_thread::get_id() == owner_; }
  struct Handoff;

  // Runs the first task (of `only`, when given) that may run on this thread's stack now; false
  // when there is none.
  bool runOne(const detail::QueueState* only = nullptr);
  std::deque<Entry>::iterator findRunnableLocked(const detail::QueueState* only = nullptr);
  bool canRunHereLocked(const detail::QueueState& queue, bool exclusive) const;
  void fireDueTimersLocked();
  std::optional<Duration> nextDeadline() const;
  // Posts, timers armed, wake-ups and token ends from other threads so far.
  uint64_t outsideEventCount() const;
  void setNow(Duration to);
  // With nothing runnable: waits in real time for a post from another thread while tokens are
  // outstanding. True when something happened since the caller took `seen` (outsideEventCount(),
  // taken before it looked for work); false when there is nothing to wait for, the settle period
  // passed, or (honourSettled) it already passed with no post since.
  bool waitForOutside(bool honourSettled, uint64_t seen);
  bool blockUntil(const std::function<bool()>& ready, std::optional<Duration> timeout);
  void syncFromOtherThread(const std::shared_ptr<detail::QueueState>& queue, Task& task,
                           bool exclusive);
  // The turn of a sync from another thread, run on this thread; returns when that thread's task
  // has run.
  void lendTurn(Handoff& turn);
  // Drops a sync from another thread that can never be granted, and says so.
  void refuse(Handoff& turn, Handoff& request);
  // Something happened on another thread that a wait here may be waiting for.
  void noteOutsideEvent();
  void fail(const std::string& message);
  std::string outstandingLabelsLocked() const;

  const std::thread::id owner_;
  std::shared_ptr<TimeState> time_;
  std::shared_ptr<const Clock::Source> clock_;

  mutable std::mutex mutex_;
  std::condition_variable outsideCv_;
  std::deque<Entry> ready_;
  std::map<TimerKey, std::shared_ptr<detail::TimerState>> timers_;
  uint64_t timerSeq_ = 0;
  std::map<uint64_t, std::string> tokens_;
  uint64_t tokenSeq_ = 0;
  uint64_t outsideEvents_ = 0;
  std::optional<uint64_t> settledAt_;
  std::chrono::milliseconds settle_{std::chrono::seconds(2)};
  std::vector<const detail::QueueState*> runningLoops_;
  std::vector<const detail::QueueState*> stopRequests_;
  FailureHandler failureHandler_;
  Hook beforeOutsideWait_;  // test's thread only
};

}  // namespace orvane::platform::dispatch
