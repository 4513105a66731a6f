#pragma once

#include <cstdint>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/vendors/thinkingdata/TDConfig.h"

namespace orvane::platform::vendors::thinkingdata {

// The name under which the service's entry class is found at run time; the SDK treats the
// service as integrated only when the registry knows it.
inline constexpr const char* kThinkingAnalyticsClassName = "ThinkingAnalytics";

// Registers the entry class (with "+getDistinctId" and "+getDeviceId", which answer strings).
// A test that leaves this out models an application built without the service.
void registerClasses(ClassRegistry& registry);

// The ThinkingData analytics service as the SDK calls it: class operations on the process's
// default instance, the one started first.
//
// Before startAnalytics() the process has no instance: calls are recorded by the sandbox but
// change nothing, and the getters answer the empty text. What the service keeps for the player
// (distinct id, account id, super properties, the user profile and the events received) lives
// in ThinkingDataSandbox and survives a simulated restart, as the real service keeps it on disk
// and on its server; the started instances belong to the process run.
//
// Safe from any thread; nothing here calls back.
class ThinkingAnalytics {
 public:
  // Hands the service the true time, in milliseconds since 1970, for its event times.
  static void calibrateTime(double timestampMillis);
  static void calibrateTimeWithNtp(const std::string& ntpServer);

  // Starts the instance of config.appId; a second start of one app id changes nothing. An empty
  // app id or server address is refused with an error entry in the system log.
  static void startAnalytics(const TDConfig& config);

  static std::string getDeviceId();
  static std::string getDistinctId();

  // The event reaches the service with the super properties under its own (its own win). A
  // properties value that is not a dictionary counts as none.
  static void track(const std::string& eventName, const Json& properties = Json::object());

  // Merged into the current super properties; anything but a dictionary is ignored.
  static void setSuperProperties(const Json& properties);
  static void unsetSuperProperty(const std::string& key);
  static void clearSuperProperties();
  static Json getSuperProperties();

  // User profile operations, each on a dictionary (anything else is ignored):
  //  userSet         overwrites each key
  //  userSetOnce     sets only keys the profile does not hold yet
  //  userAdd         adds each number to the key's number (missing: 0); non-numbers are ignored;
  //                  negative and fractional deltas are kept as given
  //  userUniqAppend  appends each array's elements that the key's array does not hold yet
  static void userSet(const Json& properties);
  static void userSetOnce(const Json& properties);
  static void userAdd(const Json& properties);
  static void userUniqAppend(const Json& properties);

  static void login(const std::string& accountId);
  static void logout();

  // The kinds of automatic events to collect, one bit each.
  static void enableAutoTrack(uint32_t eventTypeMask);
  static void setLogLevel(TDLogLevel level);
  static void setCustomerLibInfo(const std::string& libName, const std::string& libVersion);
};

}  // namespace orvane::platform::vendors::thinkingdata
