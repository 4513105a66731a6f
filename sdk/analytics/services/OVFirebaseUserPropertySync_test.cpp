#include "sdk/analytics/services/OVFirebaseUserPropertySync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "sdk/analytics/services/OVSBucket.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/analytics/services/OVUserProfileStore.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::firebase::FirebaseSandbox;
using Sync = OVFirebaseUserPropertySync;
using Store = OVUserProfileStore;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class OVFirebaseUserPropertySyncTest : public test::ServicesTest {
 protected:
  static platform::UserDefaults& store() { return Store::storage(); }

  // Every bucket from the store as it is now.
  Json syncedProperties() {
    Sync::sharedInstance().syncAllUserProperties();
    env.runUntilIdle();
    return FirebaseSandbox::userProperties();
  }
};

TEST(OVSBucketTest, IntegerTablesAtTheirBoundaries) {
  struct Case {
    const Sync::BucketTable<int64_t>& table;
    int64_t value;
    const char* label;
  };
  const auto& login = Sync::loginDaysTable();
  const auto& active = Sync::lastActiveDaysTable();
  const auto& views = Sync::adViewsTable();
  const Case cases[] = {
      {login, -1, "1-3"},    {login, 0, "1-3"},      {login, 3, "1-3"},      {login, 4, "4-7"},
      {login, 7, "4-7"},     {login, 8, "8-14"},     {login, 14, "8-14"},    {login, 15, "15-30"},
      {login, 30, "15-30"},  {login, 31, "30+"},     {login, kMax, "30+"},   {active, 0, "1d"},
      {active, 1, "1d"},     {active, 2, "3d"},      {active, 3, "3d"},      {active, 4, "7d"},
      {active, 7, "7d"},     {active, 8, "14d"},     {active, 14, "14d"},    {active, 15, "30d"},
      {active, 30, "30d"},   {active, 31, "30d+"},   {active, kMax, "30d+"}, {views, 0, "0"},
      {views, 1, "1-10"},    {views, 10, "1-10"},    {views, 11, "10-50"},   {views, 50, "10-50"},
      {views, 51, "50-200"}, {views, 200, "50-200"}, {views, 201, "200+"},   {views, kMax, "200+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OVSBucketInteger(c.value, c.table.thresholds, c.table.labels), c.label)
        << c.value << " in " << c.table.labels.front() << "…";
  }
}

TEST(OVSBucketTest, AmountTableAtItsBoundaries) {
  const auto& amount = Sync::paymentAmountTable();
  const struct {
    double value;
    const char* label;
  } cases[] = {
      {0, "0"},
      {0.01, "1-10"},
      {10.0, "1-10"},
      {10.01, "10-50"},
      {50.0, "10-50"},
      {50.01, "50+"},
      {std::numeric_limits<double>::max(), "50+"},
      {std::numeric_limits<double>::infinity(), "50+"},
      {std::nan(""), "50+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OVSBucketDouble(c.value, amount.thresholds, amount.labels), c.label) << c.value;
  }
}

TEST(OVSBucketTest, ShortOrEmptyListsFallBackToTheLastLabelOrUnknown) {
  EXPECT_EQ(OVSBucketInteger(5, {}, {"a", "b"}), "b");
  EXPECT_EQ(OVSBucketInteger(5, {1, 10}, {}), "unknown");
  EXPECT_EQ(OVSBucketInteger(5, {1, 10, 20}, {"a"}), "a") << "walks only while both lists last";
  EXPECT_EQ(OVSBucketInteger(5, {1}, {"a", "b", "c"}), "c");
  EXPECT_EQ(OVSBucketDouble(5, {1.0, 10.0}, {"a", "b"}), "b");
  EXPECT_EQ(OVSBucketDouble(5, {}, {}), "unknown");
}

TEST_F(OVFirebaseUserPropertySyncTest, AFreshInstallAfterItsFirstLaunch) {
  platform::vendors::thinkingdata::registerClasses(platform::ClassRegistry::shared());
  OVUserProfileManager::sharedManager().updateLoginTimestampsOnAppLaunch();
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::userProperties(), (Json{{"login_days_bucket", "1-3"},
                                                     {"last_active_bucket", "1d"},
                                                     {"paying_user_segment", "non_payer"},
                                                     {"payment_amount_bucket", "0"},
                                                     {"total_ad_views_bucket", "0"},
                                                     {"ad_strategy_count", "0"}}));
  EXPECT_TRUE(logged("[FBUserSync] login_days=1-3, last_active=1d"));
  EXPECT_TRUE(logged("[FBUserSync] paying=non_payer, amount=0"));
  EXPECT_TRUE(logged("[FBUserSync] ad_views=0"));
  EXPECT_TRUE(logged("[FBUserSync] ad_strategy_count=0"));
}

TEST_F(OVFirebaseUserPropertySyncTest, EachPropertyFollowsTheStore) {
  struct Case {
    const char* name;
    std::function<void()> write;
    const char* property;
    const char* value;
  };
  auto set = [](const char* key, const Json& value) {
    return [key, value] { store().setObject(value, key); };
  };
  // The clock shows 2026-01-01 08:00 in GMT+0800.
  const Case cases[] = {
      {"no login day", [] {}, "last_active_bucket", "unknown"},
      {"today", set(Store::kLastLoginDayKey, "2026-01-01"), "last_active_bucket", "1d"},
      {"yesterday", set(Store::kLastLoginDayKey, "2025-12-31"), "last_active_bucket", "1d"},
      {"two days", set(Store::kLastLoginDayKey, "2025-12-30"), "last_active_bucket", "3d"},
      {"30 days", set(Store::kLastLoginDayKey, "2025-12-02"), "last_active_bucket", "30d"},
      {"31 days", set(Store::kLastLoginDayKey, "2025-12-01"), "last_active_bucket", "30d+"},
      {"bad day", set(Store::kLastLoginDayKey, "01/12/2025"), "last_active_bucket", "unknown"},
      {"not a day", set(Store::kLastLoginDayKey, Json::array()), "last_active_bucket", "unknown"},
      {"31 login days", set(Store::kTotalDaysKey, 31), "login_days_bucket", "30+"},
      {"login days as text", set(Store::kTotalDaysKey, "15"), "login_days_bucket", "15-30"},
      {"payer", set(Store::kFirstPayTsKey, 1767225600.0), "paying_user_segment", "payer"},
      {"payer with no amount", set(Store::kFirstPayTsKey, 1.0), "payment_amount_bucket", "0"},
      {"amount 10",
       [] {
         store().setInteger(1, Store::kLocalPayTimesKey);
         store().setDouble(10.0, Store::kLocalPayAmountKey);
       },
       "payment_amount_bucket", "1-10"},
      {"amount 10.01",
       [] {
         store().setInteger(2, Store::kLocalPayTimesKey);
         store().setDouble(10.01, Store::kLocalPayAmountKey);
       },
       "payment_amount_bucket", "10-50"},
      {"amount without payments",
       [] {
         store().setInteger(0, Store::kLocalPayTimesKey);
         store().setDouble(80.0, Store::kLocalPayAmountKey);
       },
       "payment_amount_bucket", "0"},
      {"201 ad views", set(Store::kLocalAdViewsKey, 201), "total_ad_views_bucket", "200+"},
      {"one strategy", set(Store::kUniqueValuesKey, {{"w_ad_strategy_id", {"a"}}}),
       "ad_strategy_count", "1"},
      {"two strategies", set(Store::kUniqueValuesKey, {{"w_ad_strategy_id", {"a", "b"}}}),
       "ad_strategy_count", "2"},
      {"three strategies", set(Store::kUniqueValuesKey, {{"w_ad_strategy_id", {"a", "b", "c"}}}),
       "ad_strategy_count", "3+"},
      {"strategies not a list", set(Store::kUniqueValuesKey, {{"w_ad_strategy_id", "a"}}),
       "ad_strategy_count", "0"},
      {"cache not a dictionary", set(Store::kUniqueValuesKey, "a"), "ad_strategy_count", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    EXPECT_EQ(syncedProperties().value(c.property, ""), c.value);
  }
}

TEST_F(OVFirebaseUserPropertySyncTest, EachGroupSetsOnlyItsOwnProperties) {
  struct Case {
    void (Sync::*sync)();
    std::vector<std::string> properties;
  };
  const Case cases[] = {
      {&Sync::syncLoginActivityBuckets, {"login_days_bucket", "last_active_bucket"}},
      {&Sync::syncPayingUserAndAmountBuckets, {"paying_user_segment", "payment_amount_bucket"}},
      {&Sync::syncAdViewsBucket, {"total_ad_views_bucket"}},
      {&Sync::syncAdStrategyCount, {"ad_strategy_count"}},
  };
  for (const auto& c : cases) {
    FirebaseSandbox::reset();
    (Sync::sharedInstance().*c.sync)();
    EXPECT_TRUE(FirebaseSandbox::userProperties().empty()) << "the work runs on the sync queue";
    env.runUntilIdle();
    std::vector<std::string> set;
    const Json properties = FirebaseSandbox::userProperties();
    for (const auto& [name, value] : properties.items()) set.push_back(name);
    EXPECT_EQ(set, c.properties);
  }
}

}  // namespace
}  // namespace orvane
