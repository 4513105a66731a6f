#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane::platform {

enum class HapticEngineStoppedReason : int;

// The control side of the phone's haptics (HapticEngine, the feedback generators and the system
// sound): which calls fail, the system's resets and stops of the engines, and a record of what
// the application played, in order. Whether the hardware plays haptic patterns at all is the
// device profile's (DeviceProfile::supportsHaptics). Safe to call from any thread.
struct HapticsSandbox {
  // One thing the application did: "prepare" {"generator": "impact"|"selection"|"notification"},
  // "impact" {"style"}, "selection", "notification" {"type"}, "systemSound" {"id"},
  // "engineCreate", "playsHapticsOnly" {"value"}, "resetHandler", "stoppedHandler",
  // "engineStart", "engineStop", "pattern" {"events"}, "playerCreate", "playerStart"
  // {"duration", "intensity", "sharpness"}, "playerStop"; or the system did: "systemReset",
  // "systemStop" {"reason"}. A refused call carries "failed": true.
  struct Record {
    std::string kind;
    Json details = Json::object();
    // When it happened, on the monotonic clock (virtual time in tests). Records compare by what
    // happened, not when; tests that care about the time read it.
    Clock::Duration at{};
    bool operator==(const Record& other) const {
      return kind == other.kind && details == other.details;
    }
  };

  // The calls of the engine fail with these errors; none: they succeed.
  static void setEngineCreationError(std::optional<Error> error);
  static void setEngineStartError(std::optional<Error> error);
  static void setPatternError(std::optional<Error> error);
  static void setPlayerCreationError(std::optional<Error> error);
  static void setPlayerStartError(std::optional<Error> error);
  static void setPlayerStopError(std::optional<Error> error);

  // The system resets every living engine (media services were reset) or stops it; the
  // engines' handlers run on dispatch::globalQueue().
  static void resetEngines();
  static void stopEngines(HapticEngineStoppedReason reason);

  static std::vector<Record> records();
  // The records of one kind.
  static std::vector<Record> records(const std::string& kind);
  static void clearRecords();

  // No failures, nothing recorded.
  static void reset();
};

}  // namespace orvane::platform
