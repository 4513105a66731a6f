#include "sdk/analytics/services/OVUserProfileManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "sdk/analytics/services/OVFirebaseUserPropertySync.h"
#include "sdk/analytics/services/OVUserProfileStore.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::adjust::Adjust;
using platform::vendors::adjust::AdjustAttribution;
using platform::vendors::thinkingdata::ThinkingAnalytics;
using Store = OVUserProfileStore;

constexpr int64_t kMillisPerDay = 24LL * 60 * 60 * 1000;

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingSub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Amounts from the purchase flow: below 0, NaN and infinities count as 0, so no total can stop
// being a number.
double clampedAmount(double amount) { return std::isfinite(amount) && amount > 0 ? amount : 0; }

// On the main queue, as the bucket sync expects its requests; the store already holds the change.
void requestSync(void (OVFirebaseUserPropertySync::*sync)()) {
  platform::dispatch::mainQueue().async([sync] {
    if (auto target = OVFirebaseUserPropertySync::sharedUnlessTearingDown()) ((*target).*sync)();
  });
}

}  // namespace

OVUserProfileManager::OVUserProfileManager(Key)
    : syncQueue_(platform::dispatch::Queue::serial(kQueueLabel)),
      dayFormatter_("yyyy-MM-dd", Store::kDayTimeZone, Store::kDayLocale),
      isoFormatter_("yyyy-MM-dd'T'HH:mm:ssZZZZZ", Store::kDayTimeZone, Store::kDayLocale) {
  loadUniqueValueCache();
}

OVUserProfileManager& OVUserProfileManager::sharedManager() { return ref(); }

void OVUserProfileManager::waitForQueuedWork() {
  syncQueue_.sync([] {});
}

void OVUserProfileManager::async(std::function<void(OVUserProfileManager&)> work) {
  syncQueue_.async([weak = weak_from_this(), work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  });
}

std::string OVUserProfileManager::iso8601StringFromDate(int64_t wallMillis) const {
  return isoFormatter_.stringFromDate(wallMillis);
}

std::string OVUserProfileManager::dayStringFromDate(int64_t wallMillis) const {
  return dayFormatter_.stringFromDate(wallMillis);
}

std::string OVUserProfileManager::sanitizedString(const std::optional<std::string>& text) {
  return text ? KVSDKStartupConfig::trimmed(*text) : std::string();
}

// Account binding.

void OVUserProfileManager::handleLoginDeviceUUIDUpdate(const std::string& uuid) {
  const std::string fresh = KVSDKStartupConfig::trimmed(uuid);
  if (fresh.empty()) return;
  sharedManager().async([fresh](OVUserProfileManager& self) {
    const auto old = KVKeychainUUIDManager::getOrCreateLoginUUID();
    if (old && !old->empty() && *old != fresh) {
      ThinkingAnalytics::logout();
      KVLogUtils::info(KVLogTagAPI, "[UserProfile] 检测到设备UUID变化，先登出旧数数账号: %@ -> %@",
                       *old, fresh);
    }
    KVKeychainUUIDManager::saveLoginUUIDToKeychain(fresh);
    self.bindAccountIdOnSyncQueue(fresh);
  });
}

void OVUserProfileManager::bindAccountId(const std::string& /*accountId*/) {
  // The binding always names the keychain's login UUID; the one caller passes that same UUID.
  const auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  if (!uuid || uuid->empty()) {
    KVLogUtils::warning(KVLogTagAPI, "[UserProfile] 无法获取设备UUID，忽略绑定");
    return;
  }
  async([id = *uuid](OVUserProfileManager& self) { self.bindAccountIdOnSyncQueue(id); });
}

void OVUserProfileManager::bindAccountIdOnSyncQueue(const std::string& accountId) {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  if (accountId.empty() || accountId == currentAccountId_) return;
  currentAccountId_ = accountId;
  userSetProperties(Json{{"#account_id", accountId}});
  ThinkingAnalytics::login(accountId);
  KVLogUtils::info(KVLogTagAPI, "[UserProfile] 绑定账号ID: %@", accountId);
  Adjust::addGlobalCallbackParameter("ta_account_id", accountId);
  KVLogUtils::info(KVLogTagAPI, "[UserProfile] 已同步账号ID到Adjust (ta_account_id)");
}

void OVUserProfileManager::configureWithSDKChannel(const std::string& channel) {
  std::string trimmed = KVSDKStartupConfig::trimmed(channel);
  if (trimmed.empty()) trimmed = kDefaultChannel;
  async([trimmed](OVUserProfileManager& self) {
    if (trimmed == self.sdkChannel_) return;
    self.sdkChannel_ = trimmed;
    userSetOnceProperties(Json{{"w_sdk_channel", trimmed}});
  });
}

// Launch times and login days.

void OVUserProfileManager::updateLoginTimestampsOnAppLaunch() {
  async([](OVUserProfileManager& self) {
    const int64_t now = platform::Clock::nowMillis();
    auto& storage = Store::storage();
    const std::string iso = self.iso8601StringFromDate(now);
    if (!(storage.doubleForKey(Store::kFirstLoginTsKey) > 0)) {
      storage.setDouble(static_cast<double>(now) / 1000.0, Store::kFirstLoginTsKey);
      userSetOnceProperties(Json{{"first_login_time", iso}});
    }
    userSetProperties(Json{{"last_login_time", iso}});
    self.updateLoginCountersWithDate(now);
    requestSync(&OVFirebaseUserPropertySync::syncAllUserProperties);
  });
}

void OVUserProfileManager::updateLoginCountersWithDate(int64_t wallMillis) {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  auto& storage = Store::storage();
  const std::string today = dayStringFromDate(wallMillis);
  if (today.empty()) return;
  const std::string last = storage.stringForKey(Store::kLastLoginDayKey).value_or("");
  if (last == today) return;

  int64_t consecutive = 1;
  // GMT+0800 keeps no daylight saving: the calendar day before is always 24 hours back.
  if (!last.empty() && last == dayStringFromDate(wallMillis - kMillisPerDay)) {
    consecutive = saturatingAdd(storage.integerForKey(Store::kConsecutiveDaysKey), 1);
  }
  storage.setInteger(consecutive, Store::kConsecutiveDaysKey);
  syncUserAddForKey("consecutive_login_days", consecutive, Store::kLastReportedConsecutiveKey);

  const int64_t total = saturatingAdd(storage.integerForKey(Store::kTotalDaysKey), 1);
  storage.setInteger(total, Store::kTotalDaysKey);
  syncUserAddForKey("total_login_days", total, Store::kLastReportedTotalDaysKey);

  storage.setString(today, Store::kLastLoginDayKey);
}

void OVUserProfileManager::syncUserAddForKey(const std::string& key, int64_t newValue,
                                             const char* storageKey) {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  auto& storage = Store::storage();
  const int64_t delta = saturatingSub(newValue, storage.integerForKey(storageKey));
  if (delta == 0) return;
  // A broken run sends a negative delta, so the service always ends at the local value.
  userAddProperties(Json{{key, delta}});
  storage.setInteger(newValue, storageKey);
}

// Attribution.

void OVUserProfileManager::updateUserFromAttribution(
    const std::optional<AdjustAttribution>& attribution) {
  if (!attribution) {
    KVLogUtils::warning(KVLogTagAd, "[AdjustTA] 收到空的 Adjust 归因，忽略上报");
    return;
  }
  Adjust::adidWithCompletion([weak = weak_from_this(),
                              attribution = *attribution](const std::optional<std::string>& adid) {
    auto self = weak.lock();
    if (!self) return;
    self->async([attribution, adid](OVUserProfileManager& manager) {
      manager.applyAttribution(attribution, adid);
    });
  });
}

void OVUserProfileManager::applyAttribution(const AdjustAttribution& attribution,
                                            const std::optional<std::string>& adid) {
  const std::string network = sanitizedString(attribution.network);
  const std::string campaign = sanitizedString(attribution.campaign);
  const std::string adgroup = sanitizedString(attribution.adgroup);
  const std::string creative = sanitizedString(attribution.creative);
  const std::string adjustId = sanitizedString(adid);
  Json properties = Json::object();
  const std::pair<const char*, const std::string*> fields[] = {{"w_network", &network},
                                                               {"w_campaign", &campaign},
                                                               {"w_adgroup", &adgroup},
                                                               {"w_creative", &creative},
                                                               {"w_adjust_id", &adjustId}};
  for (const auto& [key, value] : fields) {
    if (!value->empty()) properties[key] = *value;
  }
  KVLogUtils::info(
      KVLogTagAd,
      "[AdjustTA] 归因数据解析完成 network=%@ campaign=%@ adgroup=%@ creative=%@ adid=%@", network,
      campaign, adgroup, creative, adjustId);
  if (properties.empty()) {
    KVLogUtils::info(KVLogTagAd, "[AdjustTA] 归因属性为空，跳过数数上报");
    return;
  }
  userSetOnceProperties(properties);
  KVLogUtils::info(KVLogTagAd, "[AdjustTA] 已向数数上报归因属性: %@", properties);
}

// Identifiers.

void OVUserProfileManager::appendAdStrategyIdentifier(const std::string& identifier) {
  const std::string value = KVSDKStartupConfig::trimmed(identifier);
  if (value.empty()) return;
  async([value](OVUserProfileManager& self) {
    self.appendUniqueValue(value, "w_ad_strategy_id");
    // Asked once the store holds the identifier, so the count never lags behind.
    requestSync(&OVFirebaseUserPropertySync::syncAdStrategyCount);
  });
}

void OVUserProfileManager::appendGameStrategyIdentifier(const std::string& identifier) {
  const std::string value = KVSDKStartupConfig::trimmed(identifier);
  if (value.empty()) return;
  async(
      [value](OVUserProfileManager& self) { self.appendUniqueValue(value, "w_game_strategy_id"); });
}

void OVUserProfileManager::appendPushIdentifier(const std::string& identifier) {
  const std::string value = KVSDKStartupConfig::trimmed(identifier);
  if (value.empty()) return;
  async([value](OVUserProfileManager& self) { self.appendUniqueValue(value, "w_push_id"); });
}

void OVUserProfileManager::appendUniqueValue(const std::string& value, const std::string& key) {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  auto& values = uniqueValueCache_[key];
  if (std::find(values.begin(), values.end(), value) != values.end()) return;
  values.push_back(value);
  persistUniqueCache();
  userUniqAppendForKey(key, value);
}

void OVUserProfileManager::loadUniqueValueCache() {
  const auto stored = Store::storage().dictionaryForKey(Store::kUniqueValuesKey);
  if (!stored || !stored->is_object()) return;
  for (const auto& [key, array] : stored->items()) {
    if (!array.is_array()) continue;
    std::vector<std::string> values;
    for (const auto& element : array) {
      if (!element.is_string()) continue;
      const std::string& text = element.get_ref<const std::string&>();
      if (std::find(values.begin(), values.end(), text) == values.end()) values.push_back(text);
    }
    if (!values.empty()) uniqueValueCache_[key] = std::move(values);
  }
}

void OVUserProfileManager::persistUniqueCache() {
  ORVANE_ASSERT_ON_QUEUE(syncQueue_);
  Json stored = Json::object();
  for (const auto& [key, values] : uniqueValueCache_) {
    if (!values.empty()) stored[key] = values;
  }
  Store::storage().setObject(std::move(stored), Store::kUniqueValuesKey);
}

// Push permission, ad views and payments.

void OVUserProfileManager::updatePushPermissionGranted(bool granted) {
  async([granted](OVUserProfileManager&) {
    userSetProperties(Json{{"w_post_permission", granted ? 1 : 0}});
  });
}

void OVUserProfileManager::increaseAdViewCount() {
  async([](OVUserProfileManager&) {
    userAddProperties(Json{{"total_ad_views", 1}});
    auto& storage = Store::storage();
    storage.setInteger(saturatingAdd(storage.integerForKey(Store::kLocalAdViewsKey), 1),
                       Store::kLocalAdViewsKey);
    requestSync(&OVFirebaseUserPropertySync::syncAdViewsBucket);
  });
}

void OVUserProfileManager::recordPaymentWithCurrency(const std::string& currency,
                                                     double localAmount, double usdAmount) {
  const double local = clampedAmount(localAmount);
  const double usd = clampedAmount(usdAmount);
  if (local == 0 && usd == 0) {
    KVLogUtils::warning(KVLogTagIAP, "[UserProfile] 支付金额无效，跳过用户属性更新");
    return;
  }
  const double amount = usd > 0 ? usd : local;
  async([currency, local, usd, amount](OVUserProfileManager& self) {
    const int64_t now = platform::Clock::nowMillis();
    auto& storage = Store::storage();
    const std::string iso = self.iso8601StringFromDate(now);
    if (!(storage.doubleForKey(Store::kFirstPayTsKey) > 0)) {
      storage.setDouble(static_cast<double>(now) / 1000.0, Store::kFirstPayTsKey);
      userSetOnceProperties(Json{{"first_pay_time", iso}});
    }
    userSetProperties(Json{{"last_pay_time", iso}});
    userAddProperties(Json{{"total_pay_times", 1}, {"total_pay_amount", amount}});
    storage.setInteger(saturatingAdd(storage.integerForKey(Store::kLocalPayTimesKey), 1),
                       Store::kLocalPayTimesKey);
    double total = storage.doubleForKey(Store::kLocalPayAmountKey);
    if (!std::isfinite(total)) total = 0;
    double sum = total + amount;
    if (!std::isfinite(sum)) sum = std::numeric_limits<double>::max();
    storage.setDouble(sum, Store::kLocalPayAmountKey);
    requestSync(&OVFirebaseUserPropertySync::syncPayingUserAndAmountBuckets);
    if (!currency.empty()) {
      KVLogUtils::info(KVLogTagIAP, "[UserProfile] 支付上报 currency=%@, usd=%.2f, local=%.2f",
                       currency, usd, local);
    }
  });
}

// ThinkingData wrappers.

void OVUserProfileManager::userSetProperties(const Json& properties) {
  if (properties.is_object() && !properties.empty()) ThinkingAnalytics::userSet(properties);
}

void OVUserProfileManager::userSetOnceProperties(const Json& properties) {
  if (properties.is_object() && !properties.empty()) ThinkingAnalytics::userSetOnce(properties);
}

void OVUserProfileManager::userAddProperties(const Json& properties) {
  if (properties.is_object() && !properties.empty()) ThinkingAnalytics::userAdd(properties);
}

void OVUserProfileManager::userUniqAppendForKey(const std::string& key, const std::string& value) {
  if (key.empty() || value.empty()) return;
  ThinkingAnalytics::userUniqAppend(Json{{key, Json::array({value})}});
}

}  // namespace orvane
