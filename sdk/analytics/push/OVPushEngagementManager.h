#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Dispatch.h"

namespace orvane {

namespace platform {
class UserDefaults;
}  // namespace platform

// How recently the player reacted to a push message.
using OVPushEngagementLevel = int64_t;
enum : int64_t {
  OVPushEngagementLevelDead = 0,
  OVPushEngagementLevelLow = 1,
  OVPushEngagementLevelMedium = 2,
  OVPushEngagementLevelHigh = 3,
};

// Remembers taps on push messages and keeps the Firebase user properties that push campaigns
// target by. Writes run in order on its own queue; readers read the store on the caller's thread.
class OVPushEngagementManager : public std::enable_shared_from_this<OVPushEngagementManager>,
                                public platform::SharedInstance<OVPushEngagementManager> {
 public:
  static constexpr const char* kSuiteName = "com.orvane.push.engagement";
  static constexpr const char* kLastClickKey = "OVPushEngagement.last_click_ts";
  static constexpr const char* kTotalClicksKey = "OVPushEngagement.total_clicks";
  static constexpr const char* kLastDeepLinkKey = "OVPushEngagement.last_deeplink_ts";

  explicit OVPushEngagementManager(Key);
  static OVPushEngagementManager& sharedManager();

  void updateNotificationOptIn(bool optedIn);  // updateNotificationOptIn:
  void recordPushClick();
  void recordPushDeepLinkArrive();
  // -1 before the first tap; else whole days from the last tap to now, as the device's calendar
  // counts them.
  int64_t daysSinceLastPushOpen() const;
  OVPushEngagementLevel currentEngagementLevel() const;
  std::string engagementLevelString() const;
  static std::string levelStringForLevel(OVPushEngagementLevel level);  // levelStringForLevel:
  // updateFirebaseUserPropertiesWithTimestamp:
  void updateFirebaseUserPropertiesWithTimestamp(double secondsSince1970);

 private:
  platform::UserDefaults& storage() const;

  platform::dispatch::Queue syncQueue_;
  std::string calendarZone_;
  std::string calendarLocale_;
};

}  // namespace orvane
