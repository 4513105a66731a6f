#include "platform/dispatch/RealScheduler.h"

#include <sys/prctl.h>

#include <algorithm>
#include <iterator>

#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/TimerState.h"
#include "platform/dispatch/Waitable.h"

namespace orvane::platform::dispatch {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Enough for tasks that block on each other; a process that needs more has a bug to find.
constexpr size_t kMaxWorkers = 64;
// How much of one serial queue a worker runs before the lanes behind it get their turn.
constexpr size_t kBatchTasks = 64;
constexpr auto kBatchTime = std::chrono::microseconds(500);
// Tries of the state lock before blocking on it, with a pause that doubles after each: it is only
// ever held for a few bookkeeping steps, and a blocked waiter costs both sides a system call.
// Few tries, so that waiters do not keep taking the lock's cache line from its holder.
constexpr int kLockTries = 8;
// The clock is read after every this many tasks of a batch.
constexpr size_t kBatchClockEvery = 8;
// Idle lanes kept for reuse before they are swept.
constexpr size_t kMaxIdleLanes = 64;

// The scheduler whose batch of tasks the calling thread is running, if any.
thread_local const RealScheduler* tlBatchOwner = nullptr;

class BatchOwnerScope {
 public:
  explicit BatchOwnerScope(const RealScheduler* owner) : saved_(tlBatchOwner) {
    tlBatchOwner = owner;
  }
  ~BatchOwnerScope() { tlBatchOwner = saved_; }
  BatchOwnerScope(const BatchOwnerScope&) = delete;
  BatchOwnerScope& operator=(const BatchOwnerScope&) = delete;

 private:
  const RealScheduler* saved_;
};

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void RealScheduler::Wake::add(const Wake& other) {
  workers += other.workers;
  if (other.loop) loop = other.loop;
  handoff = handoff || other.handoff;
}

RealScheduler::RealScheduler() {
  timerThread_ = std::thread([this] { timerMain(); });
}

RealScheduler::~RealScheduler() { shutdown(); }

void RealScheduler::shutdown() {
  Discarded discarded;
  std::vector<std::thread> threads;
  {
    auto lock = lockState();
    if (stopping_) return;
    stopping_ = true;
    discarded = takePendingLocked();
    threads.swap(workers_);
    if (timerThread_.joinable()) threads.push_back(std::move(timerThread_));
    for (auto& [key, loop] : loops_) loop.cv.notify_all();
    workCv_.notify_all();
    timerCv_.notify_all();
    handoffCv_.notify_all();
  }
  for (auto& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

std::unique_lock<std::mutex> RealScheduler::lockState() const {
  for (int i = 0, pauses = 1; i < kLockTries; ++i, pauses *= 2) {
    if (mutex_.try_lock()) return std::unique_lock<std::mutex>(mutex_, std::adopt_lock);
    for (int p = 0; p < pauses; ++p) cpuRelax();
  }
  return std::unique_lock<std::mutex>(mutex_);
}

void RealScheduler::signal(const Wake& wake) {
  for (int i = 0; i < wake.workers; ++i) workCv_.notify_one();
  if (wake.loop) wake.loop->notify_all();
  if (wake.handoff) handoffCv_.notify_all();
}

RealScheduler::Discarded RealScheduler::takePendingLocked() {
  Discarded out;
  // Batches already taken by a worker drop what they have not started.
  discardEpoch_.fetch_add(1, std::memory_order_release);
  while (!ready_.empty()) ready_.pop()->queued = false;
  while (!lazyReady_.empty()) {
    Lane* lane = lazyReady_.pop();
    lane->queued = lane->lazy = false;
  }
  lazyWaiting_.store(false, std::memory_order_release);
  Wake wake;
  for (auto& slot : lanes_) {
    auto& lane = slot.second;  // not a structured binding: clang 14 cannot capture those
    lane.exclusivePending = 0;
    lane.pending.partition(
        [&](const Entry& entry) {
          if (!entry.handoff) return false;
          // A blocked sync caller still gets its turn.
          if (entry.exclusive) ++lane.exclusivePending;
          return true;
        },
        [&](Entry&& entry) { out.entries.push_back(std::move(entry)); });
    wake.add(pumpLocked(lane, false));
    retireIfIdleLocked(lane);
  }
  sweepIdleLanesLocked();
  signal(wake);
  for (auto& timer : timers_) {
    timer->cancelled = true;
    timer->heapIndex = detail::TimerState::kNotInHeap;
    out.timers.push_back(std::move(timer));
  }
  timers_.clear();
  return out;
}

void RealScheduler::discardPending() {
  Discarded discarded;
  {
    auto lock = lockState();
    discarded = takePendingLocked();
  }
  // Destroyed here, outside the lock: a task's captures may post from their destructors.
}

std::vector<std::string> RealScheduler::outstandingExternalWork() const {
  auto lock = lockState();
  std::vector<std::string> labels;
  for (const auto& [id, label] : external_) labels.push_back(label);
  return labels;
}

Scheduler::Duration RealScheduler::now() const {
  return std::chrono::duration_cast<Duration>(SteadyClock::now().time_since_epoch());
}

namespace {

size_t laneCacheSlot(const detail::QueueState* queue, size_t size) {
  // Queue states are heap blocks of a few dozen bytes: the low bits say little.
  return (reinterpret_cast<uintptr_t>(queue) >> 6) % size;
}

}  // namespace

RealScheduler::Lane& RealScheduler::laneLocked(const std::shared_ptr<detail::QueueState>& queue) {
  if (idleLanes_ > kMaxIdleLanes) sweepIdleLanesLocked();
  auto& cached = laneCache_[laneCacheSlot(queue.get(), kLaneCacheSize)];
  Lane* found = cached.first == queue.get() ? cached.second : nullptr;
  bool inserted = false;
  if (!found) {
    auto made = lanes_.try_emplace(queue.get());
    found = &made.first->second;
    inserted = made.second;
    cached = {queue.get(), found};
  }
  Lane& lane = *found;
  if (inserted) {
    lane.queue = queue;
  } else if (lane.idle) {
    lane.idle = false;
    --idleLanes_;
  }
  return lane;
}

RealScheduler::Lane* RealScheduler::findLaneLocked(const detail::QueueState* queue) {
  auto it = lanes_.find(queue);
  if (it == lanes_.end()) return nullptr;
  return &it->second;
}

RealScheduler::Loop& RealScheduler::loopLocked(const std::shared_ptr<detail::QueueState>& queue) {
  auto [it, inserted] = loops_.try_emplace(queue.get());
  if (inserted) it->second.queue = queue;
  return it->second;
}

void RealScheduler::retireIfIdleLocked(Lane& lane) {
  if (lane.idle || !lane.pending.empty() || lane.running > 0 || lane.exclusiveRunning ||
      lane.queued) {
    return;
  }
  // One block stays: a queue that empties after every burst (a log drain, a sync) would otherwise
  // allocate a fresh block for each one.
  lane.pending.trim(1);
  lane.idle = true;
  ++idleLanes_;
}

void RealScheduler::sweepIdleLanesLocked() {
  std::erase_if(lanes_, [](const auto& item) { return item.second.idle; });
  idleLanes_ = 0;
  laneCache_.fill({nullptr, nullptr});
}

void RealScheduler::post(const std::shared_ptr<detail::QueueState>& queue, Task task,
                         bool barrier) {
  Wake wake;
  {
    auto lock = lockState();
    if (stopping_) return;  // `task` is destroyed after the lock is released
    wake = postLocked(queue, std::move(task), barrier);
  }
  signal(wake);
}

void RealScheduler::postLazily(const std::shared_ptr<detail::QueueState>& queue, Task task) {
  // Only a batch's thread is sure to come back to the scheduler soon, at the batch's end.
  if (tlBatchOwner != this) {
    post(queue, std::move(task), false);
    return;
  }
  Wake wake;
  {
    auto lock = lockState();
    if (stopping_) return;  // `task` is destroyed after the lock is released
    Lane& lane = laneLocked(queue);
    const bool startsLane = lane.pending.empty() && !lane.queued && lane.running == 0 &&
                            !lane.exclusiveRunning && !queue->isRunLoop();
    if (!startsLane && !lane.lazy) {
      // Behind other work, or for a run loop: as post() does.
      wake = postLocked(queue, std::move(task), false);
    } else {
      // A lane of its own waiting in lazyReady_, or one already there.
      const bool exclusive = queue->exclusive(false);
      lane.pending.emplace(std::move(task), exclusive, nullptr);
      if (exclusive) ++lane.exclusivePending;
      if (!lane.lazy) {
        lane.queued = true;
        lane.lazy = true;
        lazyReady_.push(&lane);
        lazyWaiting_.store(true, std::memory_order_release);
      }
    }
  }
  signal(wake);
}

RealScheduler::Wake RealScheduler::releaseLazyLocked(bool selfAvailable) {
  Wake wake;
  if (lazyReady_.empty()) return wake;
  while (!lazyReady_.empty()) {
    Lane* lane = lazyReady_.pop();
    lane->lazy = false;
    ready_.push(lane);
    if (recruitLocked(selfAvailable)) ++wake.workers;
  }
  lazyWaiting_.store(false, std::memory_order_release);
  return wake;
}

void RealScheduler::releaseLazyBeforeBlocking() {
  if (!lazyWaiting_.load(std::memory_order_acquire)) return;
  Wake wake;
  {
    auto lock = lockState();
    wake = releaseLazyLocked(false);
  }
  signal(wake);
}

RealScheduler::Wake RealScheduler::postLocked(const std::shared_ptr<detail::QueueState>& queue,
                                              Task&& task, bool barrier) {
  Lane& lane = laneLocked(queue);
  const bool exclusive = queue->exclusive(barrier);
  lane.pending.emplace(std::move(task), exclusive, nullptr);
  if (exclusive) ++lane.exclusivePending;
  // A lane started lazily: a task that is not lazy must not wait with it.
  if (lane.lazy) return releaseLazyLocked(false);
  // Behind a running batch, or a lane already waiting for a worker, a task at the back starts
  // nothing new.
  if (lane.exclusiveRunning || lane.queued) return Wake();
  return pumpLocked(lane, false);
}

void RealScheduler::claimLocked(Lane& lane, bool exclusive) {
  if (exclusive) {
    lane.exclusiveRunning = true;
  } else {
    ++lane.running;
  }
}

RealScheduler::Wake RealScheduler::pumpLocked(Lane& lane, bool selfAvailable) {
  Wake wake;
  while (!stopping_ && !lane.pending.empty() && !lane.exclusiveRunning) {
    Entry& front = lane.pending.front();
    const bool exclusive = front.exclusive;
    if (exclusive && lane.running > 0) break;
    if (!front.handoff) {
      wake.add(readyLocked(lane, selfAvailable));
      break;
    }
    front.handoff->granted = true;
    claimLocked(lane, exclusive);
    if (exclusive) --lane.exclusivePending;
    --lane.handoffsPending;
    lane.pending.dropFront();
    wake.handoff = true;
  }
  return wake;
}

RealScheduler::Wake RealScheduler::readyLocked(Lane& lane, bool selfAvailable) {
  Wake wake;
  if (lane.queue->isRunLoop()) {
    auto it = loops_.find(lane.queue.get());
    if (it != loops_.end() && it->second.sleeping) wake.loop = &it->second.cv;
    return wake;
  }
  if (lane.queued) return wake;
  lane.queued = true;
  ready_.push(&lane);
  if (recruitLocked(selfAvailable)) wake.workers = 1;
  return wake;
}

bool RealScheduler::recruitLocked(bool selfAvailable) {
  // Workers that will look at ready_ soon without being woken.
  const size_t coming = starting_ + wakeups_ + (selfAvailable ? 1 : 0);
  if (ready_.size() <= coming) return false;
  if (sleepers_ > 0) {
    --sleepers_;
    ++wakeups_;
    return true;
  }
  // Every worker is busy: grow, so that tasks blocked on each other do not starve.
  if (workers_.size() < kMaxWorkers) {
    ++starting_;
    workers_.emplace_back([this] { workerMain(); });
  }
  return false;
}

RealScheduler::Wake RealScheduler::takeLocked(Lane& lane, Batch& batch) {
  batch.lane = &lane;
  batch.entries.clear();
  if (lane.pending.empty() || lane.exclusiveRunning) return Wake();
  Entry& front = lane.pending.front();
  if (front.handoff || (front.exclusive && lane.running > 0)) return Wake();
  batch.queue = lane.queue.get();
  batch.exclusive = front.exclusive;
  batch.epoch = discardEpoch_.load(std::memory_order_relaxed);
  claimLocked(lane, batch.exclusive);
  if (!batch.exclusive) {
    batch.entries.push(lane.pending.pop());
    // The tasks behind it may run on other workers meanwhile.
    return pumpLocked(lane, false);
  }
  const bool serial = lane.queue->kind == detail::QueueKind::Serial;
  if (serial && lane.handoffsPending == 0) {
    // Every entry of a serial queue runs alone: with no sync caller among them, all of them.
    lane.exclusivePending = 0;
    lane.pending.takeAll(batch.entries);
    return Wake();
  }
  // Up to the first sync caller. A barrier runs alone, and a run loop checks for a stop request
  // after each task.
  const size_t limit = serial ? kBatchTasks : 1;
  while (batch.entries.size() < limit && !lane.pending.empty()) {
    const Entry& next = lane.pending.front();
    if (next.handoff || !next.exclusive) break;
    --lane.exclusivePending;
    batch.entries.push(lane.pending.pop());
  }
  return Wake();
}

void RealScheduler::runBatch(Batch& batch) {
  detail::TaskScope scope(*batch.queue, batch.exclusive);
  BatchOwnerScope owner(this);
  const auto deadline =
      batch.entries.size() > 1 ? SteadyClock::now() + kBatchTime : SteadyClock::time_point();
  for (size_t ran = 1; !batch.entries.empty(); ++ran) {
    if (discardEpoch_.load(std::memory_order_acquire) != batch.epoch) return;
    batch.entries.front().task();
    batch.entries.dropFront();  // captures go before the queue moves on
    if (!batch.entries.empty() && ran % kBatchClockEvery == 0 && SteadyClock::now() >= deadline) {
      return;
    }
  }
}

RealScheduler::Wake RealScheduler::finishBatchLocked(Batch& batch, Fifo<Entry>& dropped) {
  Lane& lane = *batch.lane;
  // The blocks the batch emptied go back to the lane for what is posted next.
  batch.entries.giveSpares(lane.pending);
  if (!batch.entries.empty()) {
    if (discardEpoch_.load(std::memory_order_relaxed) != batch.epoch) {
      // Discarded before they started; destroyed once the lock is released.
      batch.entries.takeAll(dropped);
    } else {
      // The batch ran out of time: the rest goes back before anything posted since.
      lane.exclusivePending += batch.entries.size();
      lane.pending.prepend(std::move(batch.entries));
    }
  }
  if (batch.exclusive) {
    lane.exclusiveRunning = false;
  } else if (lane.running > 0) {
    --lane.running;
  }
  Wake wake = pumpLocked(lane, true);
  retireIfIdleLocked(lane);
  return wake;
}

RealScheduler::Wake RealScheduler::finishLocked(const detail::QueueState* queue, bool exclusive,
                                                bool selfAvailable) {
  Lane* lane = findLaneLocked(queue);
  if (!lane) return Wake();
  if (exclusive) {
    lane->exclusiveRunning = false;
  } else if (lane->running > 0) {
    --lane->running;
  }
  Wake wake = pumpLocked(*lane, selfAvailable);
  retireIfIdleLocked(*lane);
  return wake;
}

void RealScheduler::sync(const std::shared_ptr<detail::QueueState>& queue, Task& task,
                         bool barrier) {
  const bool exclusive = queue->exclusive(barrier);
  {
    auto lock = lockState();
    if (stopping_) return;
    Lane& lane = laneLocked(queue);
    const bool free = exclusive
                          ? lane.pending.empty() && !lane.exclusiveRunning && lane.running == 0
                          : !lane.exclusiveRunning && lane.exclusivePending == 0;
    if (free) {
      claimLocked(lane, exclusive);
    } else {
      auto handoff = std::make_shared<Handoff>();
      lane.pending.push(Entry{Task(), exclusive, handoff});
      ++lane.handoffsPending;
      if (exclusive) ++lane.exclusivePending;
      Wake wake = pumpLocked(lane, false);
      wake.add(releaseLazyLocked(false));
      signal(wake);
      handoffCv_.wait(lock, [&] { return handoff->granted || stopping_; });
      if (!handoff->granted) return;
    }
  }
  {
    detail::TaskScope scope(*queue, exclusive, detail::taskDepth());
    task();
  }
  Wake wake;
  {
    auto lock = lockState();
    wake = finishLocked(queue.get(), exclusive, false);
  }
  signal(wake);
}

void RealScheduler::arm(const std::shared_ptr<detail::TimerState>& timer) {
  const Duration deadline = now() + timer->delay;  // the clock is read outside the lock
  auto lock = lockState();
  if (stopping_ || timer->cancelled) return;
  timer->deadline = deadline;
  timer->seq = ++timerSeq_;
  pushTimerLocked(timer);
  // The timer thread needs waking only when this timer is due before it looks again.
  if (deadline < timerThreadWakes_) {
    timerThreadWakes_ = Duration::min();
    timerCv_.notify_one();
  }
}

void RealScheduler::disarm(const std::shared_ptr<detail::TimerState>& timer) {
  std::shared_ptr<detail::TimerState> removed;  // released outside the lock
  auto lock = lockState();
  const size_t index = timer->heapIndex;
  if (index < timers_.size() && timers_[index] == timer) removed = removeTimerLocked(index);
  // Should it have been the earliest, the timer thread wakes at its deadline and finds nothing.
}

namespace {

bool dueBefore(const detail::TimerState& a, const detail::TimerState& b) {
  return a.deadline != b.deadline ? a.deadline < b.deadline : a.seq < b.seq;
}

}  // namespace

void RealScheduler::placeTimerLocked(size_t index, std::shared_ptr<detail::TimerState> timer) {
  timer->heapIndex = index;
  timers_[index] = std::move(timer);
}

void RealScheduler::siftTimerUpLocked(size_t index) {
  auto moving = std::move(timers_[index]);
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (!dueBefore(*moving, *timers_[parent])) break;
    placeTimerLocked(index, std::move(timers_[parent]));
    index = parent;
  }
  placeTimerLocked(index, std::move(moving));
}

void RealScheduler::siftTimerDownLocked(size_t index) {
  auto moving = std::move(timers_[index]);
  const size_t count = timers_.size();
  for (;;) {
    size_t child = 2 * index + 1;
    if (child >= count) break;
    if (child + 1 < count && dueBefore(*timers_[child + 1], *timers_[child])) ++child;
    if (!dueBefore(*timers_[child], *moving)) break;
    placeTimerLocked(index, std::move(timers_[child]));
    index = child;
  }
  placeTimerLocked(index, std::move(moving));
}

void RealScheduler::pushTimerLocked(std::shared_ptr<detail::TimerState> timer) {
  timers_.push_back(std::move(timer));
  siftTimerUpLocked(timers_.size() - 1);
}

std::shared_ptr<detail::TimerState> RealScheduler::removeTimerLocked(size_t index) {
  auto removed = std::move(timers_[index]);
  removed->heapIndex = detail::TimerState::kNotInHeap;
  auto last = std::move(timers_.back());
  timers_.pop_back();
  if (index < timers_.size()) {
    placeTimerLocked(index, std::move(last));
    if (index > 0 && dueBefore(*timers_[index], *timers_[(index - 1) / 2])) {
      siftTimerUpLocked(index);
    } else {
      siftTimerDownLocked(index);
    }
  }
  return removed;
}

void RealScheduler::fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now) {
  if (Task tick = detail::TimerState::fire(timer, now)) {
    signal(postLocked(timer->queue, std::move(tick), false));
  }
  if (timer->repeats() && !timer->cancelled) {
    timer->seq = ++timerSeq_;
    pushTimerLocked(timer);
  }
}

void RealScheduler::timerMain() {
  // Leeway is recorded, not applied: ask the kernel not to round this thread's sleeps either.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  auto lock = lockState();
  while (!stopping_) {
    if (timers_.empty()) {
      timerThreadWakes_ = Duration::max();
      timerCv_.wait(lock);
      timerThreadWakes_ = Duration::min();
      continue;
    }
    const Duration first = timers_.front()->deadline;
    const Duration current = now();
    if (first > current) {
      timerThreadWakes_ = first;
      timerCv_.wait_until(
          lock, SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(first)));
      timerThreadWakes_ = Duration::min();
      continue;
    }
    auto timer = removeTimerLocked(0);
    fireLocked(timer, current);
    if (timer.use_count() == 1) {
      // The last reference: let its captures go outside the lock.
      lock.unlock();
      timer.reset();
      lock = lockState();
    }
  }
}

void RealScheduler::runAndFinishBatch(std::unique_lock<std::mutex>& lock, Batch& batch,
                                      const Wake& wake, bool worker) {
  lock.unlock();
  signal(wake);
  runBatch(batch);
  lock = lockState();
  Fifo<Entry> dropped;
  Wake finished = finishBatchLocked(batch, dropped);
  // What the batch posted lazily goes on now; a worker takes it itself when it can.
  finished.add(releaseLazyLocked(worker));
  signal(finished);
  if (!dropped.empty()) {
    lock.unlock();
    dropped.clear();
    lock = lockState();
  }
}

void RealScheduler::workerMain() {
  Batch batch;
  auto lock = lockState();
  --starting_;
  while (!stopping_) {
    if (!ready_.empty()) {
      Lane& lane = *ready_.pop();
      lane.queued = false;
      Wake wake = takeLocked(lane, batch);
      if (batch.entries.empty()) {
        retireIfIdleLocked(lane);
        signal(wake);
        continue;
      }
      runAndFinishBatch(lock, batch, wake, /*worker=*/true);
      continue;
    }
    if (!lazyReady_.empty()) {
      signal(releaseLazyLocked(true));
      continue;
    }
    // Out of work: park at once. A worker that watched for more would take CPU from an idle
    // process.
    ++sleepers_;
    workCv_.wait(lock, [&] { return wakeups_ > 0 || stopping_; });
    if (stopping_) return;
    --wakeups_;
  }
}

bool RealScheduler::wait(detail::Waitable& waitable, std::optional<Duration> timeout) {
  releaseLazyBeforeBlocking();
  std::unique_lock lock(waitable.mutex);
  auto ready = [&] { return waitable.readyLocked(); };
  if (!timeout) {
    waitable.cv.wait(lock, ready);
    return true;
  }
  return waitable.cv.wait_for(lock, std::max(*timeout, Duration::zero()), ready);
}

void RealScheduler::runLoop(const std::shared_ptr<detail::QueueState>& loopQueue) {
  Batch batch;
  auto lock = lockState();
  Loop& loop = loopLocked(loopQueue);
  while (true) {
    if (loop.stopRequested || stopping_) {
      loop.stopRequested = false;
      return;
    }
    if (Lane* lane = findLaneLocked(loopQueue.get())) {
      const Wake wake = takeLocked(*lane, batch);
      if (!batch.entries.empty()) {
        runAndFinishBatch(lock, batch, wake, /*worker=*/false);
        continue;
      }
      signal(wake);
    }
    loop.sleeping = true;
    loop.cv.wait(lock);
    loop.sleeping = false;
  }
}

void RealScheduler::stopLoop(const std::shared_ptr<detail::QueueState>& loopQueue) {
  auto lock = lockState();
  Loop& loop = loopLocked(loopQueue);
  loop.stopRequested = true;
  loop.cv.notify_all();
}

uint64_t RealScheduler::beginExternalWork(std::string label) {
  auto lock = lockState();
  uint64_t id = ++externalSeq_;
  external_.emplace(id, std::move(label));
  return id;
}

void RealScheduler::endExternalWork(uint64_t id) {
  auto lock = lockState();
  external_.erase(id);
}

}  // namespace orvane::platform::dispatch
