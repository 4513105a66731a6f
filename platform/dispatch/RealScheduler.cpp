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
// A worker that runs out of work watches for more this long before it parks, so a producer
// posting a stream finds it awake and pays no wake-up. Few watch at once, to keep idle CPU low.
constexpr size_t kMaxSpinners = 2;
constexpr auto kSpinTime = std::chrono::microseconds(50);
// Tries of the state lock before blocking on it: it is only ever held for a few bookkeeping steps,
// and a blocked waiter costs both sides a system call.
constexpr int kLockSpins = 100;
// Idle lanes kept for reuse before they are swept.
constexpr size_t kMaxIdleLanes = 64;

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
  for (int i = 0; i < kLockSpins; ++i) {
    if (mutex_.try_lock()) return std::unique_lock<std::mutex>(mutex_, std::adopt_lock);
    cpuRelax();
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
  readyCount_.store(0, std::memory_order_relaxed);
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
  for (auto& [key, timer] : timers_) {
    timer->cancelled = true;
    out.timers.push_back(timer);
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

RealScheduler::Lane& RealScheduler::laneLocked(const std::shared_ptr<detail::QueueState>& queue) {
  if (idleLanes_ > kMaxIdleLanes) sweepIdleLanesLocked();
  auto [it, inserted] = lanes_.try_emplace(queue.get());
  Lane& lane = it->second;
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
  lane.pending.trim();
  lane.idle = true;
  ++idleLanes_;
}

void RealScheduler::sweepIdleLanesLocked() {
  std::erase_if(lanes_, [](const auto& item) { return item.second.idle; });
  idleLanes_ = 0;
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

RealScheduler::Wake RealScheduler::postLocked(const std::shared_ptr<detail::QueueState>& queue,
                                              Task task, bool barrier) {
  Lane& lane = laneLocked(queue);
  const bool exclusive = queue->exclusive(barrier);
  lane.pending.push(Entry{std::move(task), exclusive, nullptr});
  if (exclusive) ++lane.exclusivePending;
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
    lane.pending.pop();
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
  readyCount_.store(ready_.size(), std::memory_order_release);
  if (recruitLocked(selfAvailable)) wake.workers = 1;
  return wake;
}

bool RealScheduler::recruitLocked(bool selfAvailable) {
  // Workers that will look at ready_ soon without being woken.
  const size_t coming = starting_ + spinning_ + wakeups_ + (selfAvailable ? 1 : 0);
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
  batch.tasks.clear();
  batch.ran = 0;
  if (lane.pending.empty() || lane.exclusiveRunning) return Wake();
  Entry& front = lane.pending.front();
  if (front.handoff || (front.exclusive && lane.running > 0)) return Wake();
  batch.queue = lane.queue.get();
  batch.exclusive = front.exclusive;
  batch.epoch = discardEpoch_.load(std::memory_order_relaxed);
  claimLocked(lane, batch.exclusive);
  if (!batch.exclusive) {
    batch.tasks.push_back(lane.pending.pop().task);
    // The tasks behind it may run on other workers meanwhile.
    return pumpLocked(lane, false);
  }
  // A serial queue's tasks run back to back. A barrier runs alone, and a run loop checks for a
  // stop request after each task.
  const size_t limit = lane.queue->kind == detail::QueueKind::Serial ? kBatchTasks : 1;
  while (batch.tasks.size() < limit && !lane.pending.empty()) {
    const Entry& next = lane.pending.front();
    if (next.handoff || !next.exclusive) break;
    --lane.exclusivePending;
    batch.tasks.push_back(lane.pending.pop().task);
  }
  return Wake();
}

void RealScheduler::runBatch(Batch& batch) {
  detail::TaskScope scope(*batch.queue, batch.exclusive);
  const size_t count = batch.tasks.size();
  const auto deadline = count > 1 ? SteadyClock::now() + kBatchTime : SteadyClock::time_point();
  while (batch.ran < count) {
    if (discardEpoch_.load(std::memory_order_acquire) != batch.epoch) return;
    Task& task = batch.tasks[batch.ran++];
    task();
    task = nullptr;  // captures go before the queue moves on
    if (batch.ran < count && SteadyClock::now() >= deadline) return;
  }
}

RealScheduler::Wake RealScheduler::finishBatchLocked(Batch& batch, std::vector<Task>& dropped) {
  Lane& lane = *batch.lane;
  if (batch.ran < batch.tasks.size()) {
    auto rest = batch.tasks.begin() + static_cast<std::ptrdiff_t>(batch.ran);
    if (discardEpoch_.load(std::memory_order_relaxed) != batch.epoch) {
      // Discarded before they started; destroyed once the lock is released.
      std::move(rest, batch.tasks.end(), std::back_inserter(dropped));
    } else {
      // The batch ran out of time: the rest goes back before anything posted since.
      std::vector<Entry> entries;
      for (auto it = rest; it != batch.tasks.end(); ++it) {
        entries.push_back(Entry{std::move(*it), true, nullptr});
      }
      lane.exclusivePending += entries.size();
      lane.pending.pushFront(entries.begin(), entries.end());
    }
  }
  batch.tasks.clear();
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
      if (exclusive) ++lane.exclusivePending;
      signal(pumpLocked(lane, false));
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
  auto lock = lockState();
  if (stopping_ || timer->cancelled) return;
  timer->deadline = now() + timer->delay;
  timer->seq = ++timerSeq_;
  timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
  timerCv_.notify_all();
}

void RealScheduler::disarm(const std::shared_ptr<detail::TimerState>& timer) {
  std::shared_ptr<detail::TimerState> removed;  // released outside the lock
  auto lock = lockState();
  auto it = timers_.find(TimerKey{timer->deadline, timer->seq});
  if (it != timers_.end() && it->second == timer) {
    removed = std::move(it->second);
    timers_.erase(it);
  }
}

void RealScheduler::fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now) {
  if (Task tick = detail::TimerState::fire(timer, now)) {
    signal(postLocked(timer->queue, std::move(tick), false));
  }
  if (timer->repeats() && !timer->cancelled) {
    timer->seq = ++timerSeq_;
    timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
  }
}

void RealScheduler::timerMain() {
  // Leeway is recorded, not applied: ask the kernel not to round this thread's sleeps either.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  auto lock = lockState();
  while (!stopping_) {
    if (timers_.empty()) {
      timerCv_.wait(lock);
      continue;
    }
    auto first = timers_.begin();
    const Duration current = now();
    if (first->first.first > current) {
      auto until = SteadyClock::time_point(
          std::chrono::duration_cast<SteadyClock::duration>(first->first.first));
      timerCv_.wait_until(lock, until);
      continue;
    }
    auto timer = std::move(first->second);
    timers_.erase(first);
    fireLocked(timer, current);
    if (timer.use_count() == 1) {
      // The last reference: let its captures go outside the lock.
      lock.unlock();
      timer.reset();
      lock = lockState();
    }
  }
}

void RealScheduler::spinForWork() {
  const auto until = SteadyClock::now() + kSpinTime;
  for (unsigned i = 1;; ++i) {
    if (readyCount_.load(std::memory_order_acquire) > 0 ||
        stopping_.load(std::memory_order_relaxed)) {
      return;
    }
    cpuRelax();
    if (i % 64 == 0 && SteadyClock::now() >= until) return;
  }
}

void RealScheduler::workerMain() {
  Batch batch;
  std::vector<Task> dropped;
  auto lock = lockState();
  --starting_;
  while (!stopping_) {
    if (!ready_.empty()) {
      Lane& lane = *ready_.pop();
      readyCount_.store(ready_.size(), std::memory_order_relaxed);
      lane.queued = false;
      Wake wake = takeLocked(lane, batch);
      if (batch.tasks.empty()) {
        retireIfIdleLocked(lane);
        signal(wake);
        continue;
      }
      lock.unlock();
      signal(wake);
      runBatch(batch);
      lock = lockState();
      signal(finishBatchLocked(batch, dropped));
      if (!dropped.empty()) {
        lock.unlock();
        dropped.clear();
        lock = lockState();
      }
      continue;
    }
    if (spinning_ < kMaxSpinners) {
      ++spinning_;
      lock.unlock();
      spinForWork();
      lock = lockState();
      --spinning_;
      if (!ready_.empty()) continue;
    }
    if (stopping_) return;
    ++sleepers_;
    workCv_.wait(lock, [&] { return wakeups_ > 0 || stopping_; });
    if (stopping_) return;
    --wakeups_;
  }
}

bool RealScheduler::wait(detail::Waitable& waitable, std::optional<Duration> timeout) {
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
  std::vector<Task> dropped;
  auto lock = lockState();
  Loop& loop = loopLocked(loopQueue);
  while (true) {
    if (loop.stopRequested || stopping_) {
      loop.stopRequested = false;
      return;
    }
    if (Lane* lane = findLaneLocked(loopQueue.get())) {
      signal(takeLocked(*lane, batch));
      if (!batch.tasks.empty()) {
        lock.unlock();
        runBatch(batch);
        lock = lockState();
        signal(finishBatchLocked(batch, dropped));
        if (!dropped.empty()) {
          lock.unlock();
          dropped.clear();
          lock = lockState();
        }
        continue;
      }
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
