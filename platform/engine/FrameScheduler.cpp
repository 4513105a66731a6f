/*
 * Keeps two kinds of work for the frame loop: keyed updates that repeat until unscheduled, and
 * posted functions that run once. update drains the functions first and walks the keys afterwards,
 * so an update scheduled by a posted function already runs in the same frame.
 */
#include "platform/engine/FrameScheduler.h"

#include <utility>

#include "platform/dispatch/QueueAssert.h"

namespace orvane::platform::engine {

void FrameScheduler::schedule(const std::string& key, Update update) {
  ORVANE_ASSERT_MAIN_THREAD();
  updates_[key] = std::move(update);
}

void FrameScheduler::unschedule(const std::string& key) {
  ORVANE_ASSERT_MAIN_THREAD();
  updates_.erase(key);
}

void FrameScheduler::unscheduleAll() {
  ORVANE_ASSERT_MAIN_THREAD();
  updates_.clear();
}

void FrameScheduler::performFunctionInCocosThread(std::function<void()> function) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (function) functions_.push_back(std::move(function));
}

void FrameScheduler::removeAllFunctionsToBePerformedInCocosThread() {
  ORVANE_ASSERT_MAIN_THREAD();
  functions_.clear();
}

void FrameScheduler::update(double seconds) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Taking the whole batch out leaves functions_ empty for what is posted meanwhile. It also means
  // that removing all functions from inside one of them does not stop the rest of this batch.
  auto functions = std::exchange(functions_, {});
  for (auto& function : functions) function();
  // A callback may unschedule others (or itself): walk the keys, not the iterators.
  std::vector<std::string> keys;
  keys.reserve(updates_.size());
  for (const auto& [key, update] : updates_) keys.push_back(key);
  for (const auto& key : keys) {
    auto it = updates_.find(key);
    if (it == updates_.end()) continue;
    Update update = it->second;  // a copy: the callback may replace itself
    update(seconds);
  }
}

}  // namespace orvane::platform::engine
