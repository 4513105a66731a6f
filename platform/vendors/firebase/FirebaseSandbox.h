#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::vendors::firebase {

// The control side of the Firebase stand-in: what reached Firebase core and Analytics.
// Process-wide and kept across a simulated restart (it is the outside world); reset() between
// tests. Safe from any thread.
class FirebaseSandbox {
 public:
  struct Event {
    std::string name;
    Json parameters = Json::object();
  };

  // Forgets every call, event, user property and the user id.
  static void reset();

  // Every call on FirebaseApp and FirebaseAnalytics, in order, with its arguments.
  static CallRecorder& recorder();

  static std::vector<Event> events();
  static std::vector<Event> eventsNamed(std::string_view name);
  // The last value set for the property; none when never set or cleared.
  static std::optional<std::string> userProperty(std::string_view name);
  // Every property that holds a value, name -> text.
  static Json userProperties();
  static std::optional<std::string> userId();

  // Whether this process run has a default app.
  static bool isConfigured();
};

}  // namespace orvane::platform::vendors::firebase
