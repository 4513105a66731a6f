#include "sdk/analytics/services/OVUserProfileManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "platform/system/Keychain.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/thinkingdata/TDConfig.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/services/OVUserProfileStore.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::adjust::Adjust;
using platform::vendors::adjust::AdjustAttribution;
using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::thinkingdata::ThinkingAnalytics;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using std::chrono::hours;
using std::chrono::minutes;

class OVUserProfileManagerTest : public test::ServicesTest {
 protected:
  void SetUp() override { startProcess(); }

  // What every simulated launch sets up: ThinkingData started for this process run.
  static void startProcess() {
    ThinkingAnalytics::startAnalytics({"ta-app-1", "https://ta.example.test"});
  }

  void restart(std::chrono::nanoseconds advanceBy) {
    env.restart(advanceBy);
    startProcess();
  }

  static OVUserProfileManager& profile() { return OVUserProfileManager::sharedManager(); }
  static platform::UserDefaults& store() { return OVUserProfileStore::storage(); }

  void launch() {
    profile().updateLoginTimestampsOnAppLaunch();
    env.runUntilIdle();
  }

  // The values of `key` in every user-add call, in order.
  static std::vector<Json> adds(const std::string& key) {
    std::vector<Json> values;
    for (const auto& arguments : thinkingArguments("userAdd")) {
      if (arguments["properties"].contains(key)) values.push_back(arguments["properties"][key]);
    }
    return values;
  }

  static std::vector<Json> setOnces() {
    std::vector<Json> values;
    for (const auto& arguments : thinkingArguments("userSetOnce")) {
      values.push_back(arguments["properties"]);
    }
    return values;
  }

  static Json profileProperty(const std::string& key) {
    return ThinkingDataSandbox::userProperties().value(key, Json());
  }
};

TEST_F(OVUserProfileManagerTest, LoginDaysFollowTheLaunchesAcrossDays) {
  struct Launch {
    const char* name;
    std::chrono::nanoseconds after;  // since the previous launch
    std::vector<Json> consecutiveAdds;
    std::vector<Json> totalAdds;
    int64_t consecutive;
    int64_t total;
  };
  const Launch launches[] = {
      {"first launch ever", hours(0), {1}, {1}, 1, 1},
      {"same day", hours(10), {}, {}, 1, 1},
      {"next day", hours(14), {1}, {1}, 2, 2},
      {"third day", hours(24), {1}, {1}, 3, 3},
      {"fourth day", hours(24), {1}, {1}, 4, 4},
      {"fifth day", hours(24), {1}, {1}, 5, 5},
      {"after two idle days", hours(72), {-4}, {1}, 1, 6},
  };
  for (const auto& l : launches) {
    SCOPED_TRACE(l.name);
    if (l.after > hours(0)) restart(l.after);
    ThinkingDataSandbox::recorder().clear();
    launch();
    EXPECT_EQ(adds("consecutive_login_days"), l.consecutiveAdds);
    EXPECT_EQ(adds("total_login_days"), l.totalAdds);
    EXPECT_EQ(store().integerForKey(OVUserProfileStore::kConsecutiveDaysKey), l.consecutive);
    EXPECT_EQ(store().integerForKey(OVUserProfileStore::kTotalDaysKey), l.total);
    // The service always ends at the local values.
    EXPECT_EQ(profileProperty("consecutive_login_days"), l.consecutive);
    EXPECT_EQ(profileProperty("total_login_days"), l.total);
  }
  EXPECT_EQ(store().stringForKey(OVUserProfileStore::kLastLoginDayKey), "2026-01-08");
}

TEST_F(OVUserProfileManagerTest, FirstAndLastLoginTimesAreInGmt8) {
  launch();
  EXPECT_EQ(profileProperty("first_login_time"), "2026-01-01T08:00:00+08:00");
  EXPECT_EQ(profileProperty("last_login_time"), "2026-01-01T08:00:00+08:00");
  EXPECT_EQ(store().doubleForKey(OVUserProfileStore::kFirstLoginTsKey),
            test::TestEnvironment::kStartWallMillis / 1000.0);

  restart(hours(30));
  ThinkingDataSandbox::recorder().clear();
  launch();
  EXPECT_TRUE(setOnces().empty()) << "the first launch is sent once";
  EXPECT_EQ(profileProperty("first_login_time"), "2026-01-01T08:00:00+08:00");
  EXPECT_EQ(profileProperty("last_login_time"), "2026-01-02T14:00:00+08:00");
  EXPECT_EQ(FirebaseSandbox::userProperty("login_days_bucket"), "1-3");
}

TEST_F(OVUserProfileManagerTest, DaysAreCountedAtMidnightInGmt8WhateverTheDeviceZone) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds firstAt;  // after 2026-01-01T00:00:00Z
    std::chrono::nanoseconds secondAfter;
    int64_t totalDays;
  };
  const Case cases[] = {
      // 23:30 and 00:30 in GMT+0800; one local day in Los Angeles.
      {"across midnight", hours(15) + minutes(30), hours(1), 2},
      // 00:30 and 23:30 of one GMT+0800 day; two days in UTC.
      {"within one day", hours(16) + minutes(30), hours(23), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.reinstall();
    platform::Locale::setCurrent(platform::Locale("en_US", "America/Los_Angeles"));
    env.scheduler().setWallTime(std::chrono::milliseconds(test::TestEnvironment::kStartWallMillis) +
                                c.firstAt);
    startProcess();
    launch();
    restart(c.secondAfter);
    launch();
    EXPECT_EQ(store().integerForKey(OVUserProfileStore::kTotalDaysKey), c.totalDays);
  }
}

TEST_F(OVUserProfileManagerTest, AttributionFieldsAreSetOnceTrimmedAndOnlyWhenPresent) {
  Adjust::initSdk({"adjust-token", platform::vendors::adjust::AdjustEnvironment::Sandbox});
  struct Case {
    const char* name;
    std::optional<AdjustAttribution> attribution;
    std::optional<std::string> adid;
    std::optional<Json> sent;
    const char* line;
  };
  const Case cases[] = {
      {"full", AdjustAttribution{" Facebook Installs ", "summer\n", std::string(""), std::nullopt},
       "adid-9",
       Json{
           {"w_network", "Facebook Installs"}, {"w_campaign", "summer"}, {"w_adjust_id", "adid-9"}},
       "[AdjustTA] 归因数据解析完成 network=Facebook Installs campaign=summer adgroup= creative= "
       "adid=adid-9"},
      {"empty", AdjustAttribution{}, std::nullopt, std::nullopt,
       "[AdjustTA] 归因属性为空，跳过数数上报"},
      {"none", std::nullopt, "adid-9", std::nullopt, "[AdjustTA] 收到空的 Adjust 归因，忽略上报"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThinkingDataSandbox::recorder().clear();
    env.log().clear();
    AdjustSandbox::setAdid(c.adid);
    profile().updateUserFromAttribution(c.attribution);
    env.runUntilIdle();
    EXPECT_TRUE(logged(c.line)) << logText();
    const auto sent = setOnces();
    if (c.sent) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_TRUE(sameJson(sent[0], *c.sent)) << sent[0].dump();
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST_F(OVUserProfileManagerTest, PaymentsAddTheUsdAmountElseTheLocalOne) {
  struct Case {
    const char* name;
    std::string currency;
    double local;
    double usd;
    std::optional<double> amount;  // none: refused
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"usd", "USD", 7, 0.99, 0.99},
      {"local only", "CNY", 7, 0, 7.0},
      {"negative usd counts as 0", "", 3, -1, 3.0},
      {"nothing valid", "USD", 0, -1, std::nullopt},
      {"not numbers", "USD", inf, std::nan(""), std::nullopt},
  };
  int payments = 0;
  double total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThinkingDataSandbox::recorder().clear();
    env.log().clear();
    profile().recordPaymentWithCurrency(c.currency, c.local, c.usd);
    env.runUntilIdle();
    if (!c.amount) {
      EXPECT_TRUE(logged("[UserProfile] 支付金额无效，跳过用户属性更新"));
      EXPECT_EQ(thinkingCalls().calls().size(), 0u);
      continue;
    }
    ++payments;
    total += *c.amount;
    EXPECT_EQ(adds("total_pay_times"), std::vector<Json>{1});
    EXPECT_EQ(adds("total_pay_amount"), std::vector<Json>{*c.amount});
    EXPECT_EQ(store().integerForKey(OVUserProfileStore::kLocalPayTimesKey), payments);
    EXPECT_DOUBLE_EQ(store().doubleForKey(OVUserProfileStore::kLocalPayAmountKey), total);
    EXPECT_EQ(setOnces().size(), payments == 1 ? 1u : 0u) << "the first payment is sent once";
    EXPECT_EQ(FirebaseSandbox::userProperty("paying_user_segment"), "payer");
  }
  EXPECT_EQ(profileProperty("first_pay_time"), "2026-01-01T08:00:00+08:00");
  EXPECT_EQ(profileProperty("last_pay_time"), "2026-01-01T08:00:00+08:00");
  EXPECT_EQ(profileProperty("total_pay_times"), 3);
  EXPECT_DOUBLE_EQ(profileProperty("total_pay_amount").get<double>(), 0.99 + 7 + 3);
  EXPECT_EQ(FirebaseSandbox::userProperty("payment_amount_bucket"), "10-50");
}

TEST_F(OVUserProfileManagerTest, APaymentWithACurrencyIsLogged) {
  profile().recordPaymentWithCurrency("USD", 7, 0.99);
  EXPECT_TRUE(logged("[UserProfile] 支付上报 currency=USD, usd=0.99, local=7.00"));
  env.log().clear();
  profile().recordPaymentWithCurrency("", 5, 0);
  EXPECT_FALSE(logged("[UserProfile] 支付上报"));
}

TEST_F(OVUserProfileManagerTest, IdentifiersAreAppendedOnceAndRememberedAcrossLaunches) {
  profile().appendAdStrategyIdentifier(" s1 ");
  profile().appendAdStrategyIdentifier("s1");
  profile().appendAdStrategyIdentifier("s2");
  profile().appendAdStrategyIdentifier("  ");
  profile().appendGameStrategyIdentifier("g1");
  profile().appendPushIdentifier("push-token");
  profile().appendPushIdentifier("push-token");
  env.runUntilIdle();
  std::vector<Json> appended;
  for (const auto& arguments : thinkingArguments("userUniqAppend")) {
    appended.push_back(arguments["properties"]);
  }
  EXPECT_EQ(appended, (std::vector<Json>{{{"w_ad_strategy_id", {"s1"}}},
                                         {{"w_ad_strategy_id", {"s2"}}},
                                         {{"w_game_strategy_id", {"g1"}}},
                                         {{"w_push_id", {"push-token"}}}}));
  EXPECT_TRUE(sameJson(*store().dictionaryForKey(OVUserProfileStore::kUniqueValuesKey),
                       {{"w_ad_strategy_id", {"s1", "s2"}},
                        {"w_game_strategy_id", {"g1"}},
                        {"w_push_id", {"push-token"}}}));
  EXPECT_EQ(FirebaseSandbox::userProperty("ad_strategy_count"), "2");

  restart(hours(1));
  ThinkingDataSandbox::recorder().clear();
  profile().appendAdStrategyIdentifier("s2");
  profile().appendPushIdentifier("push-token");
  profile().appendAdStrategyIdentifier("s3");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().count("userUniqAppend"), 1u);
  EXPECT_EQ(FirebaseSandbox::userProperty("ad_strategy_count"), "3+");
}

TEST_F(OVUserProfileManagerTest, AStoredCacheWithOtherKindsKeepsOnlyItsTexts) {
  store().setObject({{"w_push_id", {"p1", 7, nullptr, "p2"}}, {"w_ad_strategy_id", "s1"}},
                    OVUserProfileStore::kUniqueValuesKey);
  profile().appendPushIdentifier("p2");
  profile().appendAdStrategyIdentifier("s1");
  env.runUntilIdle();
  std::vector<Json> appended;
  for (const auto& arguments : thinkingArguments("userUniqAppend")) {
    appended.push_back(arguments["properties"]);
  }
  EXPECT_EQ(appended, (std::vector<Json>{{{"w_ad_strategy_id", {"s1"}}}}));
  EXPECT_TRUE(sameJson(*store().dictionaryForKey(OVUserProfileStore::kUniqueValuesKey),
                       {{"w_ad_strategy_id", {"s1"}}, {"w_push_id", {"p1", "p2"}}}));
}

TEST_F(OVUserProfileManagerTest, AdViewsAddOneEachAndUpdateTheBucket) {
  for (int i = 0; i < 11; ++i) profile().increaseAdViewCount();
  env.runUntilIdle();
  EXPECT_EQ(adds("total_ad_views"), std::vector<Json>(11, Json(1)));
  EXPECT_EQ(store().integerForKey(OVUserProfileStore::kLocalAdViewsKey), 11);
  EXPECT_EQ(profileProperty("total_ad_views"), 11);
  EXPECT_EQ(FirebaseSandbox::userProperty("total_ad_views_bucket"), "10-50");
}

TEST_F(OVUserProfileManagerTest, BindingFollowsTheKeychainUuidAndLogsOutOnAChange) {
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("uuid-old"));
  ThinkingDataSandbox::recorder().clear();
  profile().bindAccountId("uuid-old");
  profile().bindAccountId("uuid-old");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().names(), (std::vector<std::string>{"userSet", "login"}));
  EXPECT_EQ(profileProperty("#account_id"), "uuid-old");
  EXPECT_EQ(ThinkingDataSandbox::accountId(), "uuid-old");
  EXPECT_TRUE(sameJson(AdjustSandbox::globalCallbackParameters(), {{"ta_account_id", "uuid-old"}}));
  EXPECT_TRUE(logged("[UserProfile] 绑定账号ID: uuid-old"));
  EXPECT_TRUE(logged("[UserProfile] 已同步账号ID到Adjust (ta_account_id)"));

  OVUserProfileManager::handleLoginDeviceUUIDUpdate("uuid-old");
  OVUserProfileManager::handleLoginDeviceUUIDUpdate("   ");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().count("logout"), 0u) << "the same UUID changes nothing";

  OVUserProfileManager::handleLoginDeviceUUIDUpdate("uuid-new\n");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().names(),
            (std::vector<std::string>{"userSet", "login", "logout", "userSet", "login"}));
  EXPECT_TRUE(logged("[UserProfile] 检测到设备UUID变化，先登出旧数数账号: uuid-old -> uuid-new"));
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "uuid-new");
  EXPECT_EQ(ThinkingDataSandbox::accountId(), "uuid-new");
  EXPECT_TRUE(sameJson(AdjustSandbox::globalCallbackParameters(), {{"ta_account_id", "uuid-new"}}));

  // The binding lives in memory: the next launch binds again.
  restart(hours(1));
  ThinkingDataSandbox::recorder().clear();
  profile().bindAccountId("uuid-new");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().names(), (std::vector<std::string>{"userSet", "login"}));
}

TEST_F(OVUserProfileManagerTest, BindingWithoutAKeychainIsRefused) {
  platform::Keychain::Sandbox::lock();
  profile().bindAccountId("x");
  env.runUntilIdle();
  EXPECT_TRUE(logged("[UserProfile] 无法获取设备UUID，忽略绑定"));
  EXPECT_EQ(thinkingCalls().count("login"), 0u);
}

TEST_F(OVUserProfileManagerTest, OnlyAChannelOtherThanTheCurrentOneIsSent) {
  profile().configureWithSDKChannel("Google");
  profile().configureWithSDKChannel("  ");
  env.runUntilIdle();
  EXPECT_TRUE(setOnces().empty());
  profile().configureWithSDKChannel(" Huawei ");
  profile().configureWithSDKChannel("Huawei");
  env.runUntilIdle();
  EXPECT_EQ(setOnces(), (std::vector<Json>{{{"w_sdk_channel", "Huawei"}}}));
}

TEST_F(OVUserProfileManagerTest, PushPermissionIsSetAsOneOrZero) {
  profile().updatePushPermissionGranted(true);
  env.runUntilIdle();
  EXPECT_EQ(profileProperty("w_post_permission"), 1);
  profile().updatePushPermissionGranted(false);
  env.runUntilIdle();
  EXPECT_EQ(profileProperty("w_post_permission"), 0);
}

}  // namespace
}  // namespace orvane
