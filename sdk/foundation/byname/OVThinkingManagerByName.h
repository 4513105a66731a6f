#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// What the foundation calls of the analytics area's ThinkingData gateway, found by the class name
// "OVThinkingManager"; the registered getter stands for its `sharedManager`. A missing class means
// the analytics area is not there yet, and the event is skipped.
struct OVThinkingManagerByName {
  virtual ~OVThinkingManagerByName() = default;

  // One event with its property dictionary; runs on the caller's thread.
  virtual void thinkingTrackEventWithKey(
      const std::string& key, const Json& properties) = 0;  // thinkingTrackEventWithKey:properties:

  // The ThinkingData SDK's distinct id; none while the SDK cannot give one.
  virtual std::optional<std::string> getDistinctId() const { return std::nullopt; }
};

}  // namespace orvane
