#include "testing/VirtualScheduler.h"

#include <algorithm>
#include <atomic>

#include "platform/base/LogSink.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/TimerState.h"
#include "platform/dispatch/Waitable.h"

namespace orvane::platform::dispatch {

namespace {

// 2026-01-01T00:00:00Z, so a test that sets no wall time still sees a fixed one.
constexpr Clock::Duration kDefaultWallEpoch = std::chrono::seconds(1767225600);
// How far a wait with no time-out may move virtual time before it is declared stuck.
constexpr Scheduler::Duration kForeverWaitLimit = std::chrono::hours(1);

}  // namespace

// Read by any thread (a log line written on a test server's thread asks for the time).
struct VirtualScheduler::TimeState {
  std::atomic<int64_t> elapsed{0};                            // virtual nanoseconds since creation
  std::atomic<int64_t> wallEpoch{kDefaultWallEpoch.count()};  // wall time at elapsed 0
};

class VirtualScheduler::VirtualClock : public Clock::Source {
 public:
  explicit VirtualClock(std::shared_ptr<TimeState> time) : time_(std::move(time)) {}
  Clock::Duration wallTime() const override {
    return Clock::Duration(time_->wallEpoch.load() + time_->elapsed.load());
  }
  Clock::Duration monotonic() const override { return Clock::Duration(time_->elapsed.load()); }

 private:
  std::shared_ptr<TimeState> time_;
};

VirtualScheduler::VirtualScheduler()
    : owner_(std::this_thread::get_id()),
      time_(std::make_shared<TimeState>()),
      clock_(std::make_shared<VirtualClock>(time_)) {}

VirtualScheduler::~VirtualScheduler() { discardPending(); }

void VirtualScheduler::didInstall() { Clock::setSource(clock_); }

void VirtualScheduler::didUninstall() { Clock::setSource(nullptr); }

Scheduler::Duration VirtualScheduler::now() const { return Duration(time_->elapsed.load()); }

void VirtualScheduler::setNow(Duration to) {
  if (to > now()) time_->elapsed.store(to.count());
}

void VirtualScheduler::setWallTime(Clock::Duration sinceEpoch) {
  time_->wallEpoch.store((sinceEpoch - Clock::Duration(time_->elapsed.load())).count());
}

void VirtualScheduler::setSettlePeriod(std::chrono::milliseconds period) {
  std::lock_guard lock(mutex_);
  settle_ = period;
}

void VirtualScheduler::setFailureHandler(FailureHandler handler) {
  std::lock_guard lock(mutex_);
  failureHandler_ = std::move(handler);
}

void VirtualScheduler::setBeforeOutsideWaitHook(Hook hook) { beforeOutsideWait_ = std::move(hook); }

void VirtualScheduler::fail(const std::string& message) {
  FailureHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = failureHandler_;
  }
  if (handler) {
    handler(message);
  } else {
    writeLog("com.orvane", "dispatch", LogType::Error, true, message);
  }
}

// Queues

void VirtualScheduler::post(const std::shared_ptr<detail::QueueState>& queue, Task task,
                            bool barrier) {
  std::lock_guard lock(mutex_);
  ready_.push_back(Entry{queue, std::move(task), queue->exclusive(barrier)});
  if (!isOwnerThread()) {
    ++outsideEvents_;
    outsideCv_.notify_all();
  }
}

bool VirtualScheduler::canRunHereLocked(const detail::QueueState& queue, bool exclusive) const {
  if (queue.kind == detail::QueueKind::RunLoop &&
      std::find(runningLoops_.begin(), runningLoops_.end(), &queue) == runningLoops_.end()) {
    return false;  // a thread's own run loop runs only inside its run()
  }
  for (const auto& frame : detail::taskStack()) {
    if (frame.queue == &queue && (exclusive || frame.exclusive)) return false;
  }
  return true;
}

std::deque<VirtualScheduler::Entry>::iterator VirtualScheduler::findRunnableLocked(
    const detail::QueueState* only) {
  // A queue whose first waiting task cannot run here holds back its later tasks too.
  std::vector<const detail::QueueState*> heldBack;
  for (auto it = ready_.begin(); it != ready_.end(); ++it) {
    const detail::QueueState* queue = it->queue.get();
    if (only && queue != only) continue;
    if (std::find(heldBack.begin(), heldBack.end(), queue) != heldBack.end()) continue;
    if (canRunHereLocked(*queue, it->exclusive)) return it;
    heldBack.push_back(queue);
  }
  return ready_.end();
}

void VirtualScheduler::fireDueTimersLocked() {
  const Duration current = now();
  while (!timers_.empty() && timers_.begin()->first.first <= current) {
    auto timer = std::move(timers_.begin()->second);
    timers_.erase(timers_.begin());
    if (Task tick = detail::TimerState::fire(timer, current)) {
      ready_.push_back(Entry{timer->queue, std::move(tick), false});
    }
    if (timer->repeats() && !timer->cancelled) {
      timer->seq = ++timerSeq_;
      timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
    }
  }
}

bool VirtualScheduler::runOne(const detail::QueueState* only) {
  Entry entry;
  {
    std::lock_guard lock(mutex_);
    fireDueTimersLocked();
    auto it = findRunnableLocked(only);
    if (it == ready_.end()) return false;
    entry = std::move(*it);
    ready_.erase(it);
  }
  detail::TaskScope scope(*entry.queue, entry.exclusive, entry.syncCaller);
  entry.task();
  return true;
}

bool VirtualScheduler::hasRunnableWork() {
  std::lock_guard lock(mutex_);
  fireDueTimersLocked();
  return findRunnableLocked() != ready_.end();
}

uint64_t VirtualScheduler::outsideEventCount() const {
  std::lock_guard lock(mutex_);
  return outsideEvents_;
}

std::optional<Scheduler::Duration> VirtualScheduler::nextDeadline() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

bool VirtualScheduler::waitForOutside(bool honourSettled, uint64_t seen) {
  if (beforeOutsideWait_) beforeOutsideWait_();
  std::unique_lock lock(mutex_);
  if (outsideEvents_ != seen) return true;  // came while the caller looked
  fireDueTimersLocked();
  if (findRunnableLocked() != ready_.end()) return true;
  if (tokens_.empty()) return false;
  if (honourSettled && settledAt_ == outsideEvents_) return false;
  if (outsideCv_.wait_for(lock, settle_, [&] { return outsideEvents_ != seen; })) return true;
  settledAt_ = outsideEvents_;
  return false;
}

std::string VirtualScheduler::outstandingLabelsLocked() const {
  std::string labels;
  for (const auto& [id, label] : tokens_) {
    if (!labels.empty()) labels += ", ";
    labels += "\"" + label + "\"";
  }
  return labels;
}

bool VirtualScheduler::runUntilIdle() {
  while (true) {
    const uint64_t seen = outsideEventCount();
    if (runOne()) continue;
    if (waitForOutside(false, seen)) continue;
    std::string labels;
    {
      std::lock_guard lock(mutex_);
      if (tokens_.empty()) return true;
      labels = outstandingLabelsLocked();
    }
    fail("runUntilIdle: outside work still outstanding after the settle period: " + labels);
    return false;
  }
}

void VirtualScheduler::advance(Duration by) {
  const Duration target = now() + std::max(by, Duration::zero());
  while (true) {
    const uint64_t seen = outsideEventCount();
    if (runOne()) continue;
    if (waitForOutside(true, seen)) continue;
    auto next = nextDeadline();
    if (next && *next <= target) {
      setNow(*next);
      continue;
    }
    if (now() < target) {
      setNow(target);
      continue;
    }
    return;
  }
}

bool VirtualScheduler::runUntil(const std::function<bool()>& predicate,
                                std::chrono::milliseconds realTimeout) {
  const auto realDeadline = std::chrono::steady_clock::now() + realTimeout;
  while (true) {
    // Counted before the predicate and the look for work: a post that lands after them ends the
    // wait below instead of being taken for one that came before.
    const uint64_t seen = outsideEventCount();
    if (predicate()) return true;
    if (runOne()) continue;
    if (beforeOutsideWait_) beforeOutsideWait_();
    std::unique_lock lock(mutex_);
    if (!outsideCv_.wait_until(lock, realDeadline, [&] { return outsideEvents_ != seen; })) {
      lock.unlock();
      return predicate();
    }
  }
}

bool VirtualScheduler::blockUntil(const std::function<bool()>& ready,
                                  std::optional<Duration> timeout) {
  const Duration deadline =
      now() + (timeout ? std::max(*timeout, Duration::zero()) : kForeverWaitLimit);
  while (true) {
    const uint64_t seen = outsideEventCount();
    if (ready()) return true;
    if (runOne()) continue;
    if (waitForOutside(true, seen)) continue;
    auto next = nextDeadline();
    if (next && *next <= deadline) {
      setNow(*next);
      continue;
    }
    if (timeout) {
      setNow(deadline);
      return ready();
    }
    fail("a wait without time-out can never end: nothing is due, armed or outstanding");
    return false;
  }
}

void VirtualScheduler::sync(const std::shared_ptr<detail::QueueState>& queue, Task& task,
                            bool barrier) {
  const bool exclusive = queue->exclusive(barrier);
  if (!isOwnerThread()) {
    syncFromOtherThread(queue, task, exclusive);
    return;
  }
  bool free;
  {
    std::lock_guard lock(mutex_);
    fireDueTimersLocked();
    const bool waiting =
        std::any_of(ready_.begin(), ready_.end(), [&](const Entry& e) { return e.queue == queue; });
    free = !waiting && canRunHereLocked(*queue, exclusive);
  }
  if (free) {
    detail::TaskScope scope(*queue, exclusive, detail::taskDepth());
    task();
    return;
  }
  // Wait for the queue's earlier tasks: the task takes its turn in the queue's order. If the wait
  // gives up, the turn must not touch the caller's frame later.
  struct Turn {
    Task* task = nullptr;
    bool done = false;
  };
  auto turn = std::make_shared<Turn>(Turn{&task, false});
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(Entry{queue, Task([turn] {
                             if (!turn->task) return;
                             (*turn->task)();
                             turn->done = true;
                           }),
                           exclusive, detail::taskDepth()});
  }
  blockUntil([&] { return turn->done; }, std::nullopt);
  turn->task = nullptr;
}

// A sync from another thread meeting its turn: the test's thread runs the turn as a task of the
// queue and waits in it while the other thread runs the caller's task.
struct VirtualScheduler::Handoff {
  explicit Handoff(std::shared_ptr<detail::QueueState> q) : queue(std::move(q)) {}

  const std::shared_ptr<detail::QueueState> queue;
  std::mutex mutex;
  std::condition_variable cv;  // tells the other thread that its turn started or was dropped
  bool started = false;
  bool finished = false;
  bool abandoned = false;
  // The sync that the task running in this turn waits for, made on that same other thread.
  std::shared_ptr<Handoff> request;

  // The turn whose task runs on this (other) thread now.
  static thread_local Handoff* running;

  // Lets the caller go if its turn is dropped (discardPending) instead of run.
  class Ticket {
   public:
    explicit Ticket(std::shared_ptr<Handoff> handoff) : handoff_(std::move(handoff)) {}
    Ticket(Ticket&& other) noexcept = default;
    ~Ticket() {
      if (!handoff_) return;
      {
        std::lock_guard lock(handoff_->mutex);
        if (handoff_->started) return;
        handoff_->abandoned = true;
      }
      handoff_->cv.notify_all();
    }
    Handoff& operator*() const { return *handoff_; }

   private:
    std::shared_ptr<Handoff> handoff_;
  };
};

thread_local VirtualScheduler::Handoff* VirtualScheduler::Handoff::running = nullptr;

void VirtualScheduler::noteOutsideEvent() {
  {
    std::lock_guard lock(mutex_);
    ++outsideEvents_;
  }
  outsideCv_.notify_all();
}

void VirtualScheduler::syncFromOtherThread(const std::shared_ptr<detail::QueueState>& queue,
                                           Task& task, bool exclusive) {
  auto handoff = std::make_shared<Handoff>(queue);
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(Entry{
        queue, Task([this, ticket = Handoff::Ticket(handoff)] { lendTurn(*ticket); }), exclusive});
    ++outsideEvents_;
  }
  outsideCv_.notify_all();
  // Inside a turn of its own, this thread's sync is what that turn now waits for.
  Handoff* lender = Handoff::running;
  if (lender) {
    {
      std::lock_guard lock(lender->mutex);
      lender->request = handoff;
    }
    noteOutsideEvent();
  }
  bool granted;
  {
    std::unique_lock lock(handoff->mutex);
    handoff->cv.wait(lock, [&] { return handoff->started || handoff->abandoned; });
    granted = handoff->started;
  }
  if (lender) {
    std::lock_guard lock(lender->mutex);
    if (lender->request == handoff) lender->request = nullptr;
  }
  if (!granted) return;
  {
    detail::TaskScope scope(*queue, exclusive, detail::taskDepth());
    Handoff::running = handoff.get();
    task();
    Handoff::running = lender;
  }
  {
    std::lock_guard lock(handoff->mutex);
    handoff->finished = true;
  }
  noteOutsideEvent();
}

void VirtualScheduler::lendTurn(Handoff& turn) {
  {
    std::lock_guard lock(turn.mutex);
    if (turn.abandoned) return;
    turn.started = true;
  }
  turn.cv.notify_all();
  // While the other thread's task waits in a sync of its own, that queue's earlier tasks and
  // then the sync's turn run here, nested in this one.
  while (true) {
    const uint64_t seen = outsideEventCount();
    std::shared_ptr<Handoff> request;
    {
      std::lock_guard lock(turn.mutex);
      if (turn.finished) return;
      request = turn.request;
    }
    if (request) {
      if (!runOne(request->queue.get())) refuse(turn, *request);
      continue;
    }
    if (beforeOutsideWait_) beforeOutsideWait_();
    std::unique_lock lock(mutex_);
    outsideCv_.wait(lock, [&] { return outsideEvents_ != seen; });
  }
}

void VirtualScheduler::refuse(Handoff& turn, Handoff& request) {
  {
    std::lock_guard lock(request.mutex);
    if (request.started) return;
    request.abandoned = true;
  }
  request.cv.notify_all();
  {
    std::lock_guard lock(turn.mutex);
    if (turn.request.get() == &request) turn.request = nullptr;
  }
  // The queue is held further down this thread's stack, by work that waits for the other
  // thread's turn to end: neither can go on.
  fail("sync onto queue \"" + request.queue->label + "\" from another thread that holds queue \"" +
       turn.queue->label + "\" can never run: \"" + request.queue->label +
       "\" is held on the test's thread by work waiting for that thread; the sync is dropped");
}

// Timers

void VirtualScheduler::arm(const std::shared_ptr<detail::TimerState>& timer) {
  std::lock_guard lock(mutex_);
  if (timer->cancelled) return;
  timer->deadline = now() + timer->delay;
  timer->seq = ++timerSeq_;
  timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
  if (!isOwnerThread()) {
    ++outsideEvents_;
    outsideCv_.notify_all();
  }
}

void VirtualScheduler::disarm(const std::shared_ptr<detail::TimerState>& timer) {
  std::shared_ptr<detail::TimerState> removed;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto it = timers_.find(TimerKey{timer->deadline, timer->seq});
  if (it != timers_.end() && it->second == timer) {
    removed = std::move(it->second);
    timers_.erase(it);
  }
}

// Waits

bool VirtualScheduler::wait(detail::Waitable& waitable, std::optional<Duration> timeout) {
  auto ready = [&] {
    std::lock_guard lock(waitable.mutex);
    return waitable.readyLocked();
  };
  if (isOwnerThread()) return blockUntil(ready, timeout);
  // Another thread has no virtual time of its own: it waits in real time.
  std::unique_lock lock(waitable.mutex);
  auto readyLocked = [&] { return waitable.readyLocked(); };
  if (!timeout) {
    waitable.cv.wait(lock, readyLocked);
    return true;
  }
  return waitable.cv.wait_for(lock, std::max(*timeout, Duration::zero()), readyLocked);
}

void VirtualScheduler::wake() {
  if (!isOwnerThread()) noteOutsideEvent();
}

// Run loops

void VirtualScheduler::runLoop(const std::shared_ptr<detail::QueueState>& loop) {
  auto stopRequested = [&] {
    std::lock_guard lock(mutex_);
    auto it = std::find(stopRequests_.begin(), stopRequests_.end(), loop.get());
    if (it == stopRequests_.end()) return false;
    stopRequests_.erase(it);
    return true;
  };
  {
    std::lock_guard lock(mutex_);
    runningLoops_.push_back(loop.get());
  }
  while (true) {
    const uint64_t seen = outsideEventCount();
    if (stopRequested()) break;
    if (runOne()) continue;
    if (waitForOutside(true, seen)) continue;
    auto next = nextDeadline();
    if (!next) break;  // nothing can happen any more
    setNow(*next);
  }
  std::lock_guard lock(mutex_);
  runningLoops_.erase(std::find(runningLoops_.begin(), runningLoops_.end(), loop.get()));
}

void VirtualScheduler::stopLoop(const std::shared_ptr<detail::QueueState>& loop) {
  std::lock_guard lock(mutex_);
  if (std::find(stopRequests_.begin(), stopRequests_.end(), loop.get()) == stopRequests_.end()) {
    stopRequests_.push_back(loop.get());
  }
  if (!isOwnerThread()) {
    ++outsideEvents_;
    outsideCv_.notify_all();
  }
}

// Outside work

uint64_t VirtualScheduler::beginExternalWork(std::string label) {
  std::lock_guard lock(mutex_);
  uint64_t id = ++tokenSeq_;
  tokens_.emplace(id, std::move(label));
  return id;
}

void VirtualScheduler::endExternalWork(uint64_t id) {
  std::lock_guard lock(mutex_);
  tokens_.erase(id);
  ++outsideEvents_;
  outsideCv_.notify_all();
}

std::vector<std::string> VirtualScheduler::outstandingExternalWork() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [id, label] : tokens_) labels.push_back(label);
  return labels;
}

void VirtualScheduler::discardPending() {
  // Destroying a task may post another (a capture's destructor); a few rounds catch those.
  for (int round = 0; round < 8; ++round) {
    std::deque<Entry> entries;
    std::map<TimerKey, std::shared_ptr<detail::TimerState>> timers;
    {
      std::lock_guard lock(mutex_);
      if (ready_.empty() && timers_.empty()) return;
      entries.swap(ready_);
      timers.swap(timers_);
      for (auto& [key, timer] : timers) timer->cancelled = true;
    }
  }
}

}  // namespace orvane::platform::dispatch
