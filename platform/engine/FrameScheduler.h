#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/SharedInstance.h"

namespace orvane::platform::engine {

// The engine's per-frame scheduler: callbacks run on every frame with the time since the last
// one, and functions posted to run once on the next frame. The frame loop of the running
// Application drives it; the engine's start resets it. Main thread only.
class FrameScheduler : public SharedInstance<FrameScheduler> {
 public:
  using Update = std::function<void(double seconds)>;

  static FrameScheduler& getInstance() { return ref(); }

  // Replaces what runs under `key`.
  void schedule(const std::string& key, Update update);
  void unschedule(const std::string& key);
  void unscheduleAll();
  bool isScheduled(const std::string& key) const { return updates_.count(key) != 0; }

  void performFunctionInCocosThread(std::function<void()> function);
  void removeAllFunctionsToBePerformedInCocosThread();

  // One frame: the posted functions (those posted while they run wait for the next frame), then
  // every scheduled callback in key order.
  void update(double seconds);

 private:
  std::map<std::string, Update> updates_;
  std::vector<std::function<void()>> functions_;
};

}  // namespace orvane::platform::engine
