#include "platform/base/Clock.h"

#include <atomic>

namespace orvane::platform {

namespace {

// The process's one time source; swapped by the test scheduler, read from every thread.
std::atomic<std::shared_ptr<const Clock::Source>>& currentSource() {
  static std::atomic<std::shared_ptr<const Clock::Source>> source;
  return source;
}

}  // namespace

Clock::Duration Clock::wallTime() {
  if (auto source = currentSource().load()) return source->wallTime();
  return std::chrono::duration_cast<Duration>(std::chrono::system_clock::now().time_since_epoch());
}

int64_t Clock::nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(wallTime()).count();
}

double Clock::nowSeconds() { return std::chrono::duration<double>(wallTime()).count(); }

Clock::Duration Clock::monotonic() {
  if (auto source = currentSource().load()) return source->monotonic();
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void Clock::setSource(std::shared_ptr<const Source> source) {
  currentSource().store(std::move(source));
}

}  // namespace orvane::platform
