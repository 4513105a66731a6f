#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dispatch/QueueState.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform::dispatch::detail {

// One armed timer: a delayed task, a one-shot or a repeating timer. The handler fields are set
// before arming and then read only by the timer's ticks; `deadline` and `seq` belong to the
// scheduler and change only under its lock.
struct TimerState {
  std::shared_ptr<QueueState> queue;
  std::chrono::nanoseconds delay{0};     // from arming to the first deadline
  std::chrono::nanoseconds interval{0};  // zero for a one-shot
  std::chrono::nanoseconds leeway{0};    // recorded, not applied
  Task once;                             // the one-shot's work
  std::function<void()> handler;         // the repeating timer's work

  std::atomic<bool> cancelled{false};  // also set once a one-shot has run
  std::atomic<bool> tickPending{false};

  std::chrono::nanoseconds deadline{0};
  uint64_t seq = 0;
  size_t heapIndex = kNotInHeap;  // the real scheduler's place for it in its timer heap
  static constexpr size_t kNotInHeap = static_cast<size_t>(-1);

  bool repeats() const { return interval.count() > 0; }

  // Called by the scheduler, under its lock, when `deadline` has come. Returns the tick to post to
  // the timer's queue, or an empty task when the previous tick has not run yet (missed ticks
  // merge). A repeating timer then moves to its next deadline on its phase.
  static Task fire(const std::shared_ptr<TimerState>& self, std::chrono::nanoseconds now);
};

}  // namespace orvane::platform::dispatch::detail
