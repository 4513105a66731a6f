#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::vendors::facebook {

// The control side of the Facebook stand-in: the app events that reached it, in order.
// Process-wide and kept across a simulated restart; reset() between tests. Safe from any thread.
class FacebookSandbox {
 public:
  struct Event {
    std::string name;
    std::optional<double> valueToSum;  // only for logEvent:valueToSum:parameters:
    Json parameters = Json::object();
  };

  static void reset();
  // Every call on the stand-in with its arguments.
  static CallRecorder& recorder();

  static std::vector<Event> events();
  static std::vector<Event> eventsNamed(std::string_view name);
};

}  // namespace orvane::platform::vendors::facebook
