#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DateFormat.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/adjust/AdjustAttribution.h"

namespace orvane {

// The player's ThinkingData user properties: the account binding, install channel, attribution,
// first and last login and payment times, login-day counters, ad views, payments, strategy and
// push identifiers and the push permission. The counters are mirrored in OVUserProfileStore, from
// which OVFirebaseUserPropertySync derives its buckets; each change that matters to a bucket asks
// for that sync on the main queue once the store holds it.
//
// Every change of state runs on the serial queue "com.orvane.userprofile.queue" in call order;
// callers return at once. Days are counted in GMT+0800 whatever the device's zone.
class OVUserProfileManager : public std::enable_shared_from_this<OVUserProfileManager>,
                             public platform::SharedInstance<OVUserProfileManager> {
 public:
  static constexpr const char* kQueueLabel = "com.orvane.userprofile.queue";
  static constexpr const char* kDefaultChannel = "Google";

  explicit OVUserProfileManager(Key);
  static OVUserProfileManager& sharedManager();

  // A new login device UUID: logs the old ThinkingData account out when the keychain held another
  // one, stores the new one and binds it. Blank: nothing.
  static void handleLoginDeviceUUIDUpdate(const std::string& uuid);  // handleLoginDeviceUUIDUpdate:

  // Binds the keychain's login UUID (the argument is the same UUID at its one caller).
  void bindAccountId(const std::string& accountId);          // bindAccountId:
  void configureWithSDKChannel(const std::string& channel);  // configureWithSDKChannel:
  void updateLoginTimestampsOnAppLaunch();
  // Waits for the work already queued (the process's end waits, so that no store write runs
  // while the shared instances go). Never on the manager's own queue.
  void waitForQueuedWork();
  // The Adjust attribution; none is refused with a warning.
  void updateUserFromAttribution(const std::optional<platform::vendors::adjust::AdjustAttribution>&
                                     attribution);                 // updateUserFromAttribution:
  void appendAdStrategyIdentifier(const std::string& identifier);  // appendAdStrategyIdentifier:
  void appendGameStrategyIdentifier(
      const std::string& identifier);                        // appendGameStrategyIdentifier:
  void appendPushIdentifier(const std::string& identifier);  // appendPushIdentifier:
  void updatePushPermissionGranted(bool granted);            // updatePushPermissionGranted:
  void increaseAdViewCount();
  // recordPaymentWithCurrency:localAmount:usdAmount:
  void recordPaymentWithCurrency(const std::string& currency, double localAmount, double usdAmount);

  // Texts of a date (wall ms): ISO 8601 with offset ("2026-01-01T08:00:00+08:00") and the day
  // ("2026-01-01"), both in GMT+0800.
  std::string iso8601StringFromDate(int64_t wallMillis) const;  // iso8601StringFromDate:
  std::string dayStringFromDate(int64_t wallMillis) const;      // dayStringFromDate:

 private:
  void async(std::function<void(OVUserProfileManager&)> work);
  void bindAccountIdOnSyncQueue(const std::string& accountId);  // bindAccountIdOnSyncQueue:
  void updateLoginCountersWithDate(int64_t wallMillis);         // updateLoginCountersWithDate:
  // syncUserAddForKey:newValue:storageKey:
  void syncUserAddForKey(const std::string& key, int64_t newValue, const char* storageKey);
  void appendUniqueValue(const std::string& value,
                         const std::string& key);  // appendUniqueValue:forKey:
  void applyAttribution(const platform::vendors::adjust::AdjustAttribution& attribution,
                        const std::optional<std::string>& adid);
  void loadUniqueValueCache();
  void persistUniqueCache();

  // The ThinkingData wrappers: only non-empty dictionaries, only non-empty keys and values.
  static void userSetProperties(const Json& properties);      // userSetProperties:
  static void userSetOnceProperties(const Json& properties);  // userSetOnceProperties:
  static void userAddProperties(const Json& properties);      // userAddProperties:
  static void userUniqAppendForKey(const std::string& key,
                                   const std::string& value);  // userUniqAppendForKey:value:
  static std::string sanitizedString(const std::optional<std::string>& text);  // sanitizedString:

  const platform::dispatch::Queue syncQueue_;
  const platform::DateFormat dayFormatter_;
  const platform::DateFormat isoFormatter_;

  // Touched on syncQueue_ only.
  // Per property, the values already sent, in the order they were first sent.
  std::map<std::string, std::vector<std::string>> uniqueValueCache_;
  std::string sdkChannel_ = kDefaultChannel;
  std::string currentAccountId_;
};

}  // namespace orvane
