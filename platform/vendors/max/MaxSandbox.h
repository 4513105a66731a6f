#pragma once

#include <chrono>
#include <optional>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::vendors::max {

// The control side of the AppLovin MAX stand-in: how its operations end, and what reached it.
// Process-wide and kept across a simulated restart (it is the outside world); reset() between
// tests. Safe from any thread.
//
// Calls recorded: "showCMPForExistingUser".
class MaxSandbox {
 public:
  using Duration = std::chrono::nanoseconds;

  // Forgets every call; the consent flow ends at once without an error.
  static void reset();
  static CallRecorder& recorder();

  // How the consent flow for existing users ends: with this error (none: success), after this
  // long.
  static void setCMPError(std::optional<Error> error);
  static void setCMPDelay(Duration delay);
};

}  // namespace orvane::platform::vendors::max
