// The script's timers, run by the frame loop.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/ScriptEngineImpl.h"

namespace orvane::platform::engine {

namespace {

// A repeating timer of 0 ms still waits for the next frame, so it cannot hold up the loop.
constexpr dispatch::Duration kMinimumInterval = std::chrono::milliseconds(1);

dispatch::Duration fromMillis(double millis) {
  if (!std::isfinite(millis) || millis < 0) millis = 0;
  millis = std::min(millis, 1.0e12);  // about 30 years
  return std::chrono::duration_cast<dispatch::Duration>(
      std::chrono::duration<double, std::milli>(millis));
}

}  // namespace

uint64_t ScriptEngine::Impl::addTimer(v8::Local<v8::Function> function,
                                      const std::vector<v8::Local<v8::Value>>& arguments,
                                      double delayMillis, bool repeats) {
  ScriptTimer timer;
  timer.function.Reset(isolate, function);
  for (auto argument : arguments) timer.arguments.emplace_back(isolate, argument);
  timer.interval =
      std::max(fromMillis(delayMillis), repeats ? kMinimumInterval : dispatch::Duration{});
  timer.due = Clock::monotonic() + timer.interval;
  timer.repeats = repeats;
  const uint64_t id = ++lastTimerId;
  timers.emplace(id, std::move(timer));
  return id;
}

void ScriptEngine::runDueTimers() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate || impl_->timers.empty()) return;
  const dispatch::Duration now = Clock::monotonic();
  // The timers due now, by (due time, id); those a callback adds wait for the next call.
  std::vector<std::pair<dispatch::Duration, uint64_t>> due;
  for (const auto& [id, timer] : impl_->timers) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::sort(due.begin(), due.end());

  v8::Isolate* isolate = impl_->isolate;
  Impl::Entered entered(*impl_);
  v8::Local<v8::Context> context = entered.context;
  for (const auto& [when, id] : due) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) continue;  // cleared by an earlier callback
    v8::Local<v8::Function> function = it->second.function.Get(isolate);
    std::vector<v8::Local<v8::Value>> argv;
    for (const auto& argument : it->second.arguments) argv.push_back(argument.Get(isolate));
    if (it->second.repeats) {
      // Keep the phase; ticks missed while the loop was paused merge into this one.
      auto& timer = it->second;
      timer.due += ((now - timer.due) / timer.interval + 1) * timer.interval;
    } else {
      impl_->timers.erase(it);
    }
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> ignored;
    if (!function->Call(context, context->Global(), static_cast<int>(argv.size()), argv.data())
             .ToLocal(&ignored)) {
      impl_->fail(tryCatch);
    }
  }
}

size_t ScriptEngine::pendingTimerCount() const { return impl_->timers.size(); }

}  // namespace orvane::platform::engine
