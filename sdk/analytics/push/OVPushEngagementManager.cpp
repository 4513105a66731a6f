#include "sdk/analytics/push/OVPushEngagementManager.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::firebase::FirebaseAnalytics;

double nowSeconds() { return platform::Clock::nowSeconds(); }

// An ISO 8601 internet date-time in UTC; empty for a time that cannot be shown.
std::string internetDateTime(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13) return {};
  const platform::DateFormat formatter("yyyy-MM-dd'T'HH:mm:ssXXX", "UTC", "en_US_POSIX");
  return formatter.stringFromDate(static_cast<int64_t>(std::floor(seconds * 1000.0)));
}

}  // namespace

OVPushEngagementManager::OVPushEngagementManager(Key)
    : syncQueue_(platform::dispatch::Queue::serial("com.orvane.push.engagement.queue")) {
  const auto locale = platform::Locale::current();
  calendarZone_ = locale.timeZoneIdentifier();
  calendarLocale_ = locale.localeIdentifier();
}

OVPushEngagementManager& OVPushEngagementManager::sharedManager() { return ref(); }

platform::UserDefaults& OVPushEngagementManager::storage() const {
  return platform::UserDefaults::suite(kSuiteName);
}

void OVPushEngagementManager::updateNotificationOptIn(bool optedIn) {
  syncQueue_.async([optedIn] {
    const std::string text = optedIn ? "true" : "false";
    FirebaseAnalytics::setUserPropertyString(text, "notification_opt_in");
    KVLogUtils::info(KVLogTagAd, "[PushEngagement] notification_opt_in = %@", text);
  });
}

void OVPushEngagementManager::recordPushClick() {
  syncQueue_.async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    const double now = nowSeconds();
    auto& store = self->storage();
    store.setDouble(now, kLastClickKey);
    store.setInteger(store.integerForKey(kTotalClicksKey) + 1, kTotalClicksKey);
    self->updateFirebaseUserPropertiesWithTimestamp(now);
  });
}

void OVPushEngagementManager::recordPushDeepLinkArrive() {
  syncQueue_.async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->storage().setDouble(nowSeconds(), kLastDeepLinkKey);
  });
}

int64_t OVPushEngagementManager::daysSinceLastPushOpen() const {
  const double last = storage().doubleForKey(kLastClickKey);
  if (!std::isfinite(last) || last <= 0) return -1;
  // Far-off stored times say nothing useful; keep ICU within the range it handles.
  const double lastMillis = std::fmin(last * 1000.0, 1e15);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendarZone_)),
      icu::Locale(calendarLocale_.c_str()), status));
  if (U_FAILURE(status) || !calendar) return -1;
  calendar->setTime(lastMillis, status);
  const int32_t days = calendar->fieldDifference(static_cast<UDate>(platform::Clock::nowMillis()),
                                                 UCAL_DATE, status);
  if (U_FAILURE(status)) return -1;
  return days;
}

OVPushEngagementLevel OVPushEngagementManager::currentEngagementLevel() const {
  const int64_t days = daysSinceLastPushOpen();
  if (days < 0) return OVPushEngagementLevelDead;
  if (days < 8) return OVPushEngagementLevelHigh;
  if (days < 31) return OVPushEngagementLevelMedium;
  return OVPushEngagementLevelLow;
}

std::string OVPushEngagementManager::engagementLevelString() const {
  return levelStringForLevel(currentEngagementLevel());
}

std::string OVPushEngagementManager::levelStringForLevel(OVPushEngagementLevel level) {
  switch (level) {
    case OVPushEngagementLevelDead:
      return "dead";
    case OVPushEngagementLevelLow:
      return "low";
    case OVPushEngagementLevelMedium:
      return "medium";
    default:
      return "high";
  }
}

void OVPushEngagementManager::updateFirebaseUserPropertiesWithTimestamp(double secondsSince1970) {
  const int64_t days = daysSinceLastPushOpen();
  const std::string level = levelStringForLevel(currentEngagementLevel());
  const std::string daysText = days < 0 ? std::string("never") : format("%ld", days);
  const std::string clickedAt = internetDateTime(secondsSince1970);
  FirebaseAnalytics::setUserPropertyString("true", "notification_opt_in");
  FirebaseAnalytics::setUserPropertyString(daysText, "last_push_open_days");
  FirebaseAnalytics::setUserPropertyString(level, "push_engagement_level");
  FirebaseAnalytics::setUserPropertyString(clickedAt, "last_notification_clicked_at");
  KVLogUtils::info(KVLogTagAd, "[PushEngagement] 活跃度更新: level=%@, days=%@, clicked_at=%@",
                   level, daysText, clickedAt);
}

}  // namespace orvane
