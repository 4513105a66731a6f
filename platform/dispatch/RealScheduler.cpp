#include "platform/dispatch/RealScheduler.h"

#include <algorithm>

#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/TimerState.h"
#include "platform/dispatch/Waitable.h"

namespace orvane::platform::dispatch {

namespace {

// Enough for tasks that block on each other; a process that needs more has a bug to find.
constexpr size_t kMaxWorkers = 64;

}  // namespace

RealScheduler::RealScheduler() {
  timerThread_ = std::thread([this] { timerMain(); });
}

RealScheduler::~RealScheduler() { shutdown(); }

void RealScheduler::shutdown() {
  Discarded discarded;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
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

RealScheduler::Discarded RealScheduler::takePendingLocked() {
  Discarded out;
  for (auto& [key, lane] : lanes_) {
    std::deque<Entry> kept;
    for (auto& entry : lane.pending) {
      if (entry.handoff) {
        kept.push_back(std::move(entry));  // a blocked sync caller still gets its turn
      } else {
        out.entries.push_back(std::move(entry));
      }
    }
    lane.pending.swap(kept);
  }
  auto drop = [&](std::deque<Job>& jobs) {
    for (auto& job : jobs) {
      finishLocked(job.queue.get(), job.exclusive);
      out.jobs.push_back(std::move(job));
    }
    jobs.clear();
  };
  for (auto& [key, loop] : loops_) drop(loop.jobs);
  drop(jobs_);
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
    std::lock_guard lock(mutex_);
    discarded = takePendingLocked();
  }
  // Destroyed here, outside the lock: a task's captures may post from their destructors.
}

std::vector<std::string> RealScheduler::outstandingExternalWork() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [id, label] : external_) labels.push_back(label);
  return labels;
}

Scheduler::Duration RealScheduler::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

RealScheduler::Lane& RealScheduler::laneLocked(const std::shared_ptr<detail::QueueState>& queue) {
  auto [it, inserted] = lanes_.try_emplace(queue.get());
  if (inserted) it->second.queue = queue;
  return it->second;
}

RealScheduler::Loop& RealScheduler::loopLocked(const std::shared_ptr<detail::QueueState>& queue) {
  auto [it, inserted] = loops_.try_emplace(queue.get());
  if (inserted) it->second.queue = queue;
  return it->second;
}

void RealScheduler::post(const std::shared_ptr<detail::QueueState>& queue, Task task,
                         bool barrier) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    return;  // `task` is destroyed outside the lock
  }
  postLocked(queue, std::move(task), barrier);
}

void RealScheduler::postLocked(const std::shared_ptr<detail::QueueState>& queue, Task task,
                               bool barrier) {
  Lane& lane = laneLocked(queue);
  lane.pending.push_back(Entry{std::move(task), queue->exclusive(barrier), nullptr});
  pumpLocked(lane);
}

void RealScheduler::pumpLocked(Lane& lane) {
  while (!stopping_ && !lane.pending.empty() && !lane.exclusiveRunning) {
    Entry& front = lane.pending.front();
    if (front.exclusive && lane.running > 0) break;
    Entry entry = std::move(front);
    lane.pending.pop_front();
    if (entry.exclusive) {
      lane.exclusiveRunning = true;
    } else {
      ++lane.running;
    }
    if (entry.handoff) {
      entry.handoff->granted = true;
      handoffCv_.notify_all();
    } else {
      submitLocked(Job{lane.queue, std::move(entry.task), entry.exclusive});
    }
  }
}

void RealScheduler::submitLocked(Job job) {
  if (job.queue->isRunLoop()) {
    Loop& loop = loopLocked(job.queue);
    loop.jobs.push_back(std::move(job));
    loop.cv.notify_all();
    return;
  }
  jobs_.push_back(std::move(job));
  if (idle_ < jobs_.size() && workers_.size() < kMaxWorkers) {
    workers_.emplace_back([this] { workerMain(); });
  }
  workCv_.notify_one();
}

void RealScheduler::runJob(Job& job) {
  {
    detail::TaskScope scope(*job.queue, job.exclusive);
    job.task();
  }
  job.task = nullptr;  // captures go before the queue moves on
  finish(job.queue.get(), job.exclusive);
}

void RealScheduler::finish(const detail::QueueState* queue, bool exclusive) {
  std::lock_guard lock(mutex_);
  finishLocked(queue, exclusive);
}

void RealScheduler::finishLocked(const detail::QueueState* queue, bool exclusive) {
  auto it = lanes_.find(queue);
  if (it == lanes_.end()) return;
  Lane& lane = it->second;
  if (exclusive) {
    lane.exclusiveRunning = false;
  } else if (lane.running > 0) {
    --lane.running;
  }
  pumpLocked(lane);
  if (lane.pending.empty() && lane.running == 0 && !lane.exclusiveRunning) lanes_.erase(it);
}

void RealScheduler::sync(const std::shared_ptr<detail::QueueState>& queue, Task& task,
                         bool barrier) {
  const bool exclusive = queue->exclusive(barrier);
  {
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    Lane& lane = laneLocked(queue);
    const bool free =
        lane.pending.empty() && !lane.exclusiveRunning && (!exclusive || lane.running == 0);
    if (free) {
      if (exclusive) {
        lane.exclusiveRunning = true;
      } else {
        ++lane.running;
      }
    } else {
      auto handoff = std::make_shared<Handoff>();
      lane.pending.push_back(Entry{Task(), exclusive, handoff});
      pumpLocked(lane);
      handoffCv_.wait(lock, [&] { return handoff->granted || stopping_; });
      if (!handoff->granted) return;
    }
  }
  {
    detail::TaskScope scope(*queue, exclusive);
    task();
  }
  finish(queue.get(), exclusive);
}

void RealScheduler::arm(const std::shared_ptr<detail::TimerState>& timer) {
  std::lock_guard lock(mutex_);
  if (stopping_ || timer->cancelled) return;
  timer->deadline = now() + timer->delay;
  timer->seq = ++timerSeq_;
  timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
  timerCv_.notify_all();
}

void RealScheduler::disarm(const std::shared_ptr<detail::TimerState>& timer) {
  std::shared_ptr<detail::TimerState> removed;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto it = timers_.find(TimerKey{timer->deadline, timer->seq});
  if (it != timers_.end() && it->second == timer) {
    removed = std::move(it->second);
    timers_.erase(it);
  }
}

void RealScheduler::fireLocked(const std::shared_ptr<detail::TimerState>& timer, Duration now) {
  if (Task tick = detail::TimerState::fire(timer, now))
    postLocked(timer->queue, std::move(tick), false);
  if (timer->repeats() && !timer->cancelled) {
    timer->seq = ++timerSeq_;
    timers_.emplace(TimerKey{timer->deadline, timer->seq}, timer);
  }
}

void RealScheduler::timerMain() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.empty()) {
      timerCv_.wait(lock);
      continue;
    }
    auto first = timers_.begin();
    const Duration current = now();
    if (first->first.first > current) {
      auto until = std::chrono::steady_clock::time_point(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(first->first.first));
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
      lock.lock();
    }
  }
}

void RealScheduler::workerMain() {
  std::unique_lock lock(mutex_);
  while (true) {
    while (jobs_.empty() && !stopping_) {
      ++idle_;
      workCv_.wait(lock);
      --idle_;
    }
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    runJob(job);
    job = Job();
    lock.lock();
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
  std::unique_lock lock(mutex_);
  Loop& loop = loopLocked(loopQueue);
  while (true) {
    if (loop.stopRequested || stopping_) {
      loop.stopRequested = false;
      return;
    }
    if (!loop.jobs.empty()) {
      Job job = std::move(loop.jobs.front());
      loop.jobs.pop_front();
      lock.unlock();
      runJob(job);
      job = Job();
      lock.lock();
      continue;
    }
    loop.cv.wait(lock);
  }
}

void RealScheduler::stopLoop(const std::shared_ptr<detail::QueueState>& loopQueue) {
  std::lock_guard lock(mutex_);
  Loop& loop = loopLocked(loopQueue);
  loop.stopRequested = true;
  loop.cv.notify_all();
}

uint64_t RealScheduler::beginExternalWork(std::string label) {
  std::lock_guard lock(mutex_);
  uint64_t id = ++externalSeq_;
  external_.emplace(id, std::move(label));
  return id;
}

void RealScheduler::endExternalWork(uint64_t id) {
  std::lock_guard lock(mutex_);
  external_.erase(id);
}

}  // namespace orvane::platform::dispatch
