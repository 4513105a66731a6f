#include "sdk/analytics/services/OVFirebaseUserPropertySync.h"

#include <limits>

#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "sdk/analytics/services/OVSBucket.h"
#include "sdk/analytics/services/OVUserProfileStore.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::firebase::FirebaseAnalytics;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kMillisPerDay = 24LL * 60 * 60 * 1000;

void setUserProperty(const std::string& value, const std::string& name) {
  FirebaseAnalytics::setUserPropertyString(value, name);
}

}  // namespace

const OVFirebaseUserPropertySync::BucketTable<int64_t>&
OVFirebaseUserPropertySync::loginDaysTable() {
  static const BucketTable<int64_t> table{{3, 7, 14, 30, kInt64Max},
                                          {"1-3", "4-7", "8-14", "15-30", "30+"}};
  return table;
}

const OVFirebaseUserPropertySync::BucketTable<int64_t>&
OVFirebaseUserPropertySync::lastActiveDaysTable() {
  static const BucketTable<int64_t> table{{1, 3, 7, 14, 30, kInt64Max},
                                          {"1d", "3d", "7d", "14d", "30d", "30d+"}};
  return table;
}

const OVFirebaseUserPropertySync::BucketTable<double>&
OVFirebaseUserPropertySync::paymentAmountTable() {
  static const BucketTable<double> table{{0, 10.0, 50.0, std::numeric_limits<double>::max()},
                                         {"0", "1-10", "10-50", "50+"}};
  return table;
}

const OVFirebaseUserPropertySync::BucketTable<int64_t>& OVFirebaseUserPropertySync::adViewsTable() {
  static const BucketTable<int64_t> table{{0, 10, 50, 200, kInt64Max},
                                          {"0", "1-10", "10-50", "50-200", "200+"}};
  return table;
}

OVFirebaseUserPropertySync::OVFirebaseUserPropertySync(Key)
    : syncQueue_(platform::dispatch::Queue::serial(kQueueLabel)),
      dayFormatter_("yyyy-MM-dd", OVUserProfileStore::kDayTimeZone,
                    OVUserProfileStore::kDayLocale) {}

OVFirebaseUserPropertySync& OVFirebaseUserPropertySync::sharedInstance() { return ref(); }

void OVFirebaseUserPropertySync::async(void (OVFirebaseUserPropertySync::*step)()) {
  syncQueue_.async([weak = weak_from_this(), step] {
    if (auto self = weak.lock()) ((*self).*step)();
  });
}

void OVFirebaseUserPropertySync::syncAllUserProperties() {
  syncQueue_.async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->syncLoginActivityBucketsInternal();
    self->syncPayingUserAndAmountBucketsInternal();
    self->syncAdViewsBucketInternal();
    self->syncAdStrategyCountInternal();
  });
}

void OVFirebaseUserPropertySync::syncLoginActivityBuckets() {
  async(&OVFirebaseUserPropertySync::syncLoginActivityBucketsInternal);
}

void OVFirebaseUserPropertySync::syncPayingUserAndAmountBuckets() {
  async(&OVFirebaseUserPropertySync::syncPayingUserAndAmountBucketsInternal);
}

void OVFirebaseUserPropertySync::syncAdViewsBucket() {
  async(&OVFirebaseUserPropertySync::syncAdViewsBucketInternal);
}

void OVFirebaseUserPropertySync::syncAdStrategyCount() {
  async(&OVFirebaseUserPropertySync::syncAdStrategyCountInternal);
}

std::string OVFirebaseUserPropertySync::lastActiveBucket() const {
  const auto day = OVUserProfileStore::storage().stringForKey(OVUserProfileStore::kLastLoginDayKey);
  if (!day || day->empty()) return "unknown";
  const auto midnight = dayFormatter_.dateFromString(*day);
  if (!midnight) return "unknown";
  // Whole days elapsed since that midnight; the zone has no daylight saving, so a day is 24 h.
  const int64_t elapsed = platform::Clock::nowMillis() - *midnight;
  const int64_t days = elapsed >= 0 ? elapsed / kMillisPerDay : -((-elapsed) / kMillisPerDay);
  const auto& table = lastActiveDaysTable();
  return OVSBucketInteger(days, table.thresholds, table.labels);
}

void OVFirebaseUserPropertySync::syncLoginActivityBucketsInternal() {
  const auto& table = loginDaysTable();
  const int64_t totalDays =
      OVUserProfileStore::storage().integerForKey(OVUserProfileStore::kTotalDaysKey);
  const std::string loginBucket = OVSBucketInteger(totalDays, table.thresholds, table.labels);
  const std::string activeBucket = lastActiveBucket();
  setUserProperty(loginBucket, "login_days_bucket");
  setUserProperty(activeBucket, "last_active_bucket");
  KVLogUtils::info(KVLogTagAd, "[FBUserSync] login_days=%@, last_active=%@", loginBucket,
                   activeBucket);
}

void OVFirebaseUserPropertySync::syncPayingUserAndAmountBucketsInternal() {
  auto& storage = OVUserProfileStore::storage();
  const double firstPay = storage.doubleForKey(OVUserProfileStore::kFirstPayTsKey);
  const int64_t times = storage.integerForKey(OVUserProfileStore::kLocalPayTimesKey);
  const double amount = storage.doubleForKey(OVUserProfileStore::kLocalPayAmountKey);
  const std::string paying = firstPay > 0 ? "payer" : "non_payer";
  std::string amountBucket = "0";
  if (times >= 1 && amount > 0) {
    const auto& table = paymentAmountTable();
    amountBucket = OVSBucketDouble(amount, table.thresholds, table.labels);
  }
  setUserProperty(paying, "paying_user_segment");
  setUserProperty(amountBucket, "payment_amount_bucket");
  KVLogUtils::info(KVLogTagAd, "[FBUserSync] paying=%@, amount=%@", paying, amountBucket);
}

void OVFirebaseUserPropertySync::syncAdViewsBucketInternal() {
  const auto& table = adViewsTable();
  const int64_t views =
      OVUserProfileStore::storage().integerForKey(OVUserProfileStore::kLocalAdViewsKey);
  const std::string bucket = OVSBucketInteger(views, table.thresholds, table.labels);
  setUserProperty(bucket, "total_ad_views_bucket");
  KVLogUtils::info(KVLogTagAd, "[FBUserSync] ad_views=%@", bucket);
}

void OVFirebaseUserPropertySync::syncAdStrategyCountInternal() {
  size_t count = 0;
  const auto unique =
      OVUserProfileStore::storage().dictionaryForKey(OVUserProfileStore::kUniqueValuesKey);
  if (unique && unique->is_object()) {
    const auto it = unique->find("w_ad_strategy_id");
    if (it != unique->end() && it->is_array()) count = it->size();
  }
  const std::string value = count == 0 ? "0" : count == 1 ? "1" : count == 2 ? "2" : "3+";
  setUserProperty(value, "ad_strategy_count");
  KVLogUtils::info(KVLogTagAd, "[FBUserSync] ad_strategy_count=%@", value);
}

}  // namespace orvane
