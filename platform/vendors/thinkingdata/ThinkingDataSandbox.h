#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/thinkingdata/TDConfig.h"

namespace orvane::platform::vendors::thinkingdata {

// The control side of the ThinkingData stand-in: what the service answers, and what reached it.
// Process-wide and kept across a simulated restart (it is the outside world); reset() between
// tests. Safe from any thread.
class ThinkingDataSandbox {
 public:
  static constexpr const char* kDefaultDeviceId = "td-sandbox-device-0001";
  static constexpr const char* kDefaultDistinctId = "td-sandbox-distinct-0001";

  // One event as the service received it: the super properties of the moment under the event's
  // own properties.
  struct Event {
    std::string name;
    Json properties = Json::object();
  };

  // Forgets every call, event, property and account; back to the default ids.
  static void reset();

  // Every call on ThinkingAnalytics, in order, with its arguments, started or not.
  static CallRecorder& recorder();

  // What getDeviceId() and getDistinctId() answer once an instance is started.
  static void setDeviceId(std::string deviceId);
  static void setDistinctId(std::string distinctId);

  // The login account, none after logout.
  static std::optional<std::string> accountId();
  static Json superProperties();
  // The player's profile as the user operations left it.
  static Json userProperties();
  static std::vector<Event> events();
  static std::vector<Event> eventsNamed(std::string_view name);

  // The instances started in this process run, in order; the first is the default.
  static std::vector<TDConfig> startedInstances();
  static bool isStarted();
};

}  // namespace orvane::platform::vendors::thinkingdata
