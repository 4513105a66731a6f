#pragma once

#include "platform/system/UserDefaults.h"

namespace orvane {

// The player profile's own user-defaults suite: written by OVUserProfileManager, read by
// OVFirebaseUserPropertySync. Days are "yyyy-MM-dd" in GMT+0800; times seconds since 1970.
struct OVUserProfileStore {
  static constexpr const char* kSuiteName = "com.orvane.user.profile";

  static constexpr const char* kUniqueValuesKey = "OVUserProfile.unique_values";
  static constexpr const char* kFirstLoginTsKey = "OVUserProfile.first_login_ts";
  static constexpr const char* kLastLoginDayKey = "OVUserProfile.last_login_day";
  static constexpr const char* kConsecutiveDaysKey = "OVUserProfile.consecutive_days";
  static constexpr const char* kLastReportedConsecutiveKey =
      "OVUserProfile.last_reported_consecutive";
  static constexpr const char* kTotalDaysKey = "OVUserProfile.total_days";
  static constexpr const char* kLastReportedTotalDaysKey = "OVUserProfile.last_reported_total_days";
  static constexpr const char* kLocalAdViewsKey = "OVUserProfile.local_ad_views";
  static constexpr const char* kFirstPayTsKey = "OVUserProfile.first_pay_ts";
  static constexpr const char* kLocalPayTimesKey = "OVUserProfile.local_pay_times";
  static constexpr const char* kLocalPayAmountKey = "OVUserProfile.local_pay_amount";

  // The profile's days and times are those of GMT+0800 whatever the device's zone.
  static constexpr const char* kDayTimeZone = "GMT+08:00";
  static constexpr const char* kDayLocale = "en_US_POSIX";

  static platform::UserDefaults& storage() { return platform::UserDefaults::suite(kSuiteName); }
};

}  // namespace orvane
