/*
 * Feeds the commercial manager control texts, network names, day counters and unit records, then
 * checks its decisions, stored state, log lines and the events that reach the vendor sandboxes.
 * Making the shared instance queues a background read of the start-up texts, so cases that set
 * texts of their own usually run the queues dry first. The day counters and unit records live in
 * the user defaults, where the fixture's helpers write them directly to reach a given total
 * without replaying shows. Network names go through the manager itself, since they decide which
 * units count as Facebook demand.
 */
#include "sdk/ads/policy/OVCommercialManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::UserDefaults;
using platform::vendors::facebook::FacebookSandbox;
namespace adjust = platform::vendors::adjust;

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

class OVCommercialManagerTest : public test::OrvaneTest {
 protected:
  // Log lines are written on the logger's queue.
  bool logged(const std::string& text) {
    // Draining the queues also finishes a start-up read that is still pending, so asking for a log
    // line can settle the policy as a side effect.
    env.runUntilIdle();
    return env.log().contains(text);
  }
  OVCommercialManager& policy() { return OVCommercialManager::sharedInstance(); }
  // The policy once its creation-time read of the start-up record is done.
  OVCommercialManager& settled() {
    // The first call makes the instance and thereby queues the read; without it there would be
    // nothing for runUntilIdle to finish.
    policy();
    env.runUntilIdle();
    return policy();
  }

  // The control text, and Facebook demand on both rewarded units.
  void facebookControl(const std::string& text) {
    // Settling comes first so that the start-up text cannot arrive after the one set here and
    // replace it.
    settled();
    policy().updateKRTConfig({{"sdk_fb_ctl", text}});
    // Both names count as Facebook by substring: "Meta" matches "meta" in any case,
    // "facebook_bidding" matches "facebook".
    policy().recordAdNetworkInfo("Meta", "rv-1");
    policy().recordAdNetworkInfo("facebook_bidding", "rv-2");
  }
  // Writes the counters directly instead of recording shows and clicks, because a recorded show
  // can also switch the ad source, and because this way any pair of totals can be set.
  void facebookDay(int shows, int clicks) {
    defaults().setInteger(shows, "fb_show_count_today");
    defaults().setInteger(clicks, "fb_click_count_today");
  }
  // Stores a unit record with these totals.
  static void unitRecord(const std::string& unit, int64_t shows, double fillRate,
                         double averageECPM) {
    // Holds just the three fields the switch rules look at, so a case can choose a fill rate
    // without building up matching request counts.
    defaults().setObject(
        Json{{"totalShows", shows}, {"fillRate", fillRate}, {"averageECPM", averageECPM}},
        "QW_AdUnit_Performance_" + unit);
  }
};

// No queue is run here, so these are the values the members start with: the switch off, 2 shows,
// 100 percent.
TEST_F(OVCommercialManagerTest, ControlTextsStartAtTheirDefaults) {
  EXPECT_EQ(policy().fbControlConfig(), "0;2;100");
  EXPECT_FALSE(policy().fbLevelEventConfig());
  EXPECT_FALSE(policy().adjustEventConfig());
  EXPECT_EQ(policy().fbLevelEventDict(), Json::object());
  EXPECT_EQ(policy().adjustEventDict(), Json::object());
  EXPECT_EQ(policy().adUnitConfigs(), Json::object());
  EXPECT_EQ(policy().fbAdStatistics(), Json::object());
  EXPECT_EQ(policy().currentAdSource(), "primary");
}

// The texts must be in the store before the first policy() call, because making the instance is
// what triggers the one read.
TEST_F(OVCommercialManagerTest, TheStartUpTextsAreTakenOnceFromTheStrategyStore) {
  test::storeStrategies({test::enabledSceneJson(
      "SCENE_SDK_CONFIG", {{"sdk_config_fb_ctl", "1;3;5"},
                           {"sdk_config_fb_lv_event", "5:1.5;10:2"},
                           {"sdk_config_adjust_event", "level_win_5:tok5"}})});
  policy();
  EXPECT_EQ(policy().fbControlConfig(), "0;2;100") << "read on a background queue";
  env.runUntilIdle();
  EXPECT_EQ(policy().fbControlConfig(), "1;3;5");
  // Level values become numbers ("10:2" gives 2.0) while the level keys stay text.
  EXPECT_EQ(policy().fbLevelEventDict(), Json({{"5", 1.5}, {"10", 2.0}}));
  EXPECT_EQ(policy().adjustEventDict(), Json({{"level_win_5", "tok5"}}));
  EXPECT_TRUE(logged("🏷️ [Commercial] SDK启动配置初始化完成"));

  // The store now holds different thresholds, so a second read would show up as "1;9;9".
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_fb_ctl", "1;9;9"}})});
  env.runUntilIdle();
  EXPECT_EQ(policy().fbControlConfig(), "1;3;5") << "only at creation";
}

// The test stores no strategies, so whatever the store supplies by itself must leave the switch
// off and the token dictionary empty.
TEST_F(OVCommercialManagerTest, TheBuiltInStartUpRecordKeepsTheDefaults) {
  policy();
  env.runUntilIdle();
  EXPECT_EQ(policy().fbControlConfig(), "0;2;100");
  EXPECT_EQ(policy().adjustEventDict(), Json::object());
}

TEST_F(OVCommercialManagerTest, FacebookControlTextField_by_field) {
  struct Case {
    std::string text;
    bool enabled;
    int64_t shows;
    double rate;
  };
  // Each field falls back on its own: "1;3" keeps the 100 percent default and "x;y;z" keeps all
  // three. "2;3;5" is off because the first field must be 1, yet its thresholds are still taken.
  // Blanks around a field are ignored.
  const std::vector<Case> cases = {
      {"", false, 2, 100.0},      {"1", true, 2, 100.0},           {"1;3", true, 3, 100.0},
      {"1;3;5", true, 3, 5.0},    {"2;3;5", false, 3, 5.0},        {"0;2;100", false, 2, 100.0},
      {"x;y;z", false, 2, 100.0}, {" 1 ; 4 ; 7.5 ", true, 4, 7.5},
  };
  for (const auto& c : cases) {
    const auto control = OVCommercialManager::parseFacebookControl(c.text);
    EXPECT_EQ(control.enabled, c.enabled) << c.text;
    EXPECT_EQ(control.showThreshold, c.shows) << c.text;
    EXPECT_DOUBLE_EQ(control.clickRateThreshold, c.rate) << c.text;
  }
}

TEST_F(OVCommercialManagerTest, ParsingTheControlTextOnlyLogsIt) {
  policy().parseFBControlConfig("1;3;5");
  EXPECT_TRUE(logged(
      "🏷️ [Commercial] FB控制配置 - 开关: 1, 展示阈值: 3, 点击率阈值: 5.00"));
  // The text passed in is not kept, so later decisions still follow the earlier one.
  EXPECT_EQ(policy().fbControlConfig(), "0;2;100");
}

// With "1;2;5" a rewarded Facebook unit is refused once shows exceed 2 and the click rate reaches
// 5 percent; both must hold. One click in 3 shows is 33 percent, so the primary is refused; no
// clicks in 3 shows lets it through.
TEST_F(OVCommercialManagerTest, FacebookUnitsAreRefusedPastTheShowAndClickThresholds) {
  facebookControl("1;2;5");
  facebookDay(3, 1);  // 33 %
  EXPECT_FALSE(policy().shouldShowAd("rv-1", "rewarded_video", false));
  EXPECT_FALSE(policy().shouldShowAd("rv-2", "rewarded_video", true));
  facebookDay(3, 0);  // 0 %
  EXPECT_TRUE(policy().shouldShowAd("rv-1", "rewarded_video", false));
  EXPECT_FALSE(policy().shouldShowAd("rv-2", "rewarded_video", true))
      << "a Facebook secondary is refused whenever the switch is on";
  // The rate is 100 percent here, but 2 shows do not exceed the threshold of 2, so the primary
  // stays allowed.
  facebookDay(2, 2);  // the count must exceed the threshold
  EXPECT_TRUE(policy().shouldShowAd("rv-1", "rewarded_video", false));
  EXPECT_TRUE(policy().shouldShowAd("rv-2", "interstitial", true)) << "rewarded only";
  // Both limits are passed again, so the interstitial type is the one thing that lets rv-1
  // through.
  facebookDay(3, 1);
  EXPECT_TRUE(policy().shouldShowAd("rv-1", "interstitial", false));
}

// Zero thresholds with 100 shows and 100 clicks put the day past both limits. What gets the first
// three calls shown is therefore the unit's network, not a low count.
TEST_F(OVCommercialManagerTest, UnitsWithoutFacebookDemandOrArgumentsAreAlwaysShown) {
  facebookControl("1;0;0");
  facebookDay(100, 100);
  policy().recordAdNetworkInfo("AppLovin", "rv-3");
  EXPECT_TRUE(policy().shouldShowAd("rv-3", "rewarded_video", false));
  EXPECT_TRUE(policy().shouldShowAd("rv-3", "rewarded_video", true));
  EXPECT_TRUE(policy().shouldShowAd("never-loaded", "rewarded_video", true));
  EXPECT_TRUE(policy().shouldShowAd(std::nullopt, "rewarded_video", true));
  EXPECT_TRUE(logged("🏷️ [Commercial] shouldShowAd:isSecondaryAdUnit: 参数无效"));
  // rv-1 does carry Facebook demand; a missing ad type still means "show", so an incomplete call
  // never blocks an ad.
  EXPECT_TRUE(policy().shouldShowAd("rv-1", std::nullopt));
  // The counter-check: with complete arguments the same settings refuse the same unit, which
  // proves the limits were in force above.
  EXPECT_FALSE(policy().shouldShowAdWithAdUnitId("rv-1", "rewarded_video"));
}

// 1000 shows exceed 2 and 1000 clicks make 100 percent, so the thresholds alone would not spare
// rv-1; the 0 in the first field does.
TEST_F(OVCommercialManagerTest, ZeroTwoHundredNeverRefuses) {
  facebookControl("0;2;100");
  facebookDay(1000, 1000);
  EXPECT_TRUE(policy().shouldShowAd("rv-1", "rewarded_video", false));
  EXPECT_TRUE(policy().shouldShowAd("rv-2", "rewarded_video", true));
  // With the switch off the decision falls to the unit's performance record, and rv-1 has none.
  EXPECT_FALSE(policy().shouldSwitchAdForType("rewarded_video", "rv-1"));
}

TEST_F(OVCommercialManagerTest, SwitchDecisionsFromThePerformanceRecord) {
  struct Case {
    std::string name;
    int64_t shows;
    double fill;
    double ecpm;
    bool switches;
  };
  // Two separate rules show in the table: a fill rate under 0.3 switches once there are enough
  // shows (15 are, 9 are not), and an average eCPM under 0.5 switches from 20 shows on. Both
  // limits are strict, so exactly 0.3 or exactly 0.5 does not switch.
  const std::vector<Case> cases = {
      {"15 shows, fill 0.25", 15, 0.25, 5.0, true},
      {"9 shows", 9, 0.25, 5.0, false},
      {"20 shows, fill 0.5, eCPM 0.4", 20, 0.5, 0.4, true},
      {"19 shows, fill 0.5, eCPM 0.4", 19, 0.5, 0.4, false},
      {"fill exactly 0.3", 15, 0.3, 5.0, false},
      {"eCPM exactly 0.5", 30, 0.9, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round overwrites the record of the same unit, so nothing carries over from the case
    // before.
    unitRecord("unit", c.shows, c.fill, c.ecpm);
    EXPECT_EQ(policy().shouldSwitchAdForType("interstitial", "unit"), c.switches);
  }
  EXPECT_FALSE(policy().shouldSwitchAdForType(std::nullopt, "unit"));
  EXPECT_TRUE(logged("🏷️ [Commercial] shouldSwitchAdForType: 参数无效"));
  // A unit without a record counts as having no shows, which is too few for either rule.
  EXPECT_FALSE(policy().shouldSwitchAdForType("banner", "no-record"));
}

TEST_F(OVCommercialManagerTest, TheFacebookRuleDecidesRewardedSwitchesWhenOn) {
  facebookControl("1;2;5");
  // This record calls for a switch throughout, so the false answer below can come from nothing but
  // the Facebook rule.
  unitRecord("rv-1", 15, 0.1, 0.1);  // would switch by the record
  facebookDay(3, 1);
  EXPECT_TRUE(policy().shouldSwitchAdForType("rewarded_video", "rv-1"));
  // Without clicks the rate is 0 percent, under the limit of 5, so a rewarded unit stays; an
  // interstitial ignores the Facebook rule and follows its record.
  facebookDay(3, 0);
  EXPECT_FALSE(policy().shouldSwitchAdForType("rewarded_video", "rv-1"));
  EXPECT_TRUE(policy().shouldSwitchAdForType("interstitial", "rv-1")) << "by the record";
}

// Shows and clicks are kept with the day they belong to, under "last_stat_date". One click in two
// shows gives 50 percent.
TEST_F(OVCommercialManagerTest, TodaysCountersResetOnANewDayBeforeTheFirstRead) {
  policy().recordFacebookAdShow();
  policy().recordFacebookAdShow();
  policy().recordFacebookAdClick();
  EXPECT_EQ(policy().todayFacebookShowCount(), 2);
  EXPECT_EQ(policy().todayFacebookClickCount(), 1);
  EXPECT_DOUBLE_EQ(policy().todayFacebookClickRatePercent(), 50.0);
  EXPECT_EQ(defaults().stringForKey("last_stat_date"), policy().getTodayDateKey());

  // Only the clock moves; the next read finds that the stored day is no longer today and clears
  // the counters before answering. The rate is then 0, not a division by zero.
  env.advance(24h);
  EXPECT_EQ(policy().todayFacebookShowCount(), 0);
  EXPECT_EQ(policy().todayFacebookClickCount(), 0);
  EXPECT_DOUBLE_EQ(policy().todayFacebookClickRatePercent(), 0.0);
  EXPECT_TRUE(logged("🏷️ [Commercial] Daily stats reset for date: 2026-01-02"));
}

// Here a low click rate is the trigger, the reverse of the show limit, where a high one refuses
// the unit.
TEST_F(OVCommercialManagerTest, ALowClickRateSwitchesToABetterSourceWithANotification) {
  std::vector<Json> switched;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "QWAdSourceSwitched", nullptr,
      [&](const platform::Notification& note) { switched.push_back(note.userInfo); });
  settled().updateKRTConfig({{"sdk_fb_ctl", "1;2;50"}});
  policy().recordFacebookAdShow();
  policy().recordFacebookAdShow();  // 2 shows, 0 % < 50 %: no source has a record
  EXPECT_TRUE(switched.empty());
  EXPECT_EQ(policy().currentAdSource(), "primary");

  // Now one source has a record to compare, so the third show, still at 0 percent, moves the
  // source from primary to backup.
  policy().updateAdSourcePerformance("backup", 0.2, 10, 1);
  policy().recordFacebookAdShow();
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0]["from"], "primary");
  EXPECT_EQ(switched[0]["to"], "backup");
  EXPECT_TRUE(switched[0]["timestamp"].is_number_float());
  EXPECT_EQ(policy().currentAdSource(), "backup");

  // "secondary" gets the stronger figures and the rate, 1 click in 3 shows, is still under 50
  // percent, so the switch being off is what prevents a second notification.
  policy().updateKRTConfig({{"sdk_fb_ctl", "0;2;50"}});
  policy().updateAdSourcePerformance("secondary", 9.0, 10, 9);
  policy().recordFacebookAdClick();
  EXPECT_EQ(switched.size(), 1u) << "the check does nothing with the switch off";
  // The callback refers to the local vector, so it has to be unregistered before that vector goes
  // out of scope.
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(OVCommercialManagerTest, PairListsReplaceTheDictionariesWholeAndSkipBadItems) {
  // The first text carries a leftover of its own JSON key and quotes, which is stripped before
  // splitting. Blanks around "10 : 2" are dropped. "bad" has no colon, ":3" no key, "7:" no value
  // and "x:y:z" one colon too many, so none of them yields an entry.
  settled().updateKRTConfig(
      {{"sdk_fb_lv_event", "sdk_fb_lv_event\":\"5:1.5; 10 : 2 ;bad;:3;7:\""},
       {"sdk_adjust_event", " level_win_5:tok5;purchase_no_ads:tokP;x:y:z "}});
  EXPECT_EQ(policy().fbLevelEventDict(), Json({{"5", 1.5}, {"10", 2.0}}));
  EXPECT_EQ(policy().adjustEventDict(),
            Json({{"level_win_5", "tok5"}, {"purchase_no_ads", "tokP"}}));
  EXPECT_TRUE(logged("🏷️ [Commercial] FB事件对格式错误，跳过: bad"));
  EXPECT_TRUE(logged("🏷️ [Commercial] Adjust事件对格式错误，跳过: x:y:z"));

  // A blank text is still stored as the raw text, as the check on "  " shows, but it leaves the
  // parsed dictionary alone. The two can therefore disagree.
  policy().updateKRTConfig({{"sdk_fb_lv_event", "  "}, {"sdk_adjust_event", ""}});
  EXPECT_EQ(policy().fbLevelEventDict().size(), 2u) << "an empty text keeps the dictionary";
  EXPECT_EQ(policy().adjustEventDict().size(), 2u);
  EXPECT_EQ(policy().fbLevelEventConfig(), "  ");
  EXPECT_TRUE(logged("🏷️ [Commercial] FB等级事件配置为空，保持当前配置"));

  // Both earlier tokens are gone afterwards: a list is never merged, so the server has to send
  // every token it wants kept.
  policy().updateKRTConfig({{"sdk_adjust_event", "purchase_gems:tokG"}});
  EXPECT_EQ(policy().adjustEventDict(), Json({{"purchase_gems", "tokG"}})) << "replaced whole";

  policy().updateKRTConfig(Json::array());
  EXPECT_TRUE(logged("🏷️ [Commercial] Invalid KRT config: []"));
  policy().updateKRTConfig({{"sdk_fb_ctl", 5}});
  EXPECT_EQ(policy().fbControlConfig(), "0;2;100") << "only text is taken";
}

TEST_F(OVCommercialManagerTest, FacebookNetworkNames) {
  // The match is on a part of the name, so "metaBidding" and "Audience_FB" count as well as the
  // plain names.
  for (const char* name : {"Facebook", "META", "metaBidding", "fb", "Audience_FB"}) {
    EXPECT_TRUE(OVCommercialManager::isFacebookNetwork(name)) << name;
  }
  for (const char* name : {"", "AppLovin", "ironSource", "Unity"}) {
    EXPECT_FALSE(OVCommercialManager::isFacebookNetwork(name)) << name;
  }
  // A unit holds one network at a time, and the latest fill replaces the one before it.
  policy().recordAdNetworkInfo("Meta", "u");
  policy().recordAdNetworkInfo("AppLovin", "u");
  EXPECT_EQ(policy().getAdNetworkInfo("u"), "AppLovin");
  EXPECT_FALSE(policy().getAdNetworkInfo("other"));
  EXPECT_FALSE(policy().getAdNetworkInfo(std::nullopt));
}

TEST_F(OVCommercialManagerTest, LevelWinsSendTheirConfiguredFacebookAndAdjustEvents) {
  adjust::Adjust::initSdk(adjust::AdjustConfig("app", adjust::AdjustEnvironment::Sandbox));
  // The Facebook key is the full event name "fb_level_win_5" and its number becomes level_value.
  // "level_win_6:" has no token, so level 6 ends up with no event on either side.
  policy().updateKRTConfig({{"sdk_fb_lv_event", "fb_level_win_5:1.5"},
                            {"sdk_adjust_event", "level_win_5:tok5;level_win_6:"}});
  ASSERT_EQ(policy().fbLevelEventDict(), Json({{"fb_level_win_5", 1.5}}));
  // Of these four calls just the first sends anything: level 6 has no configured event, and 0 and
  // the empty text are no valid levels.
  policy().setLevelWin(5);
  policy().setLevelWinWithString("6");
  policy().setLevelWin(0);
  policy().setLevelWinWithString("");

  const auto facebook = FacebookSandbox::events();
  ASSERT_EQ(facebook.size(), 1u);
  EXPECT_EQ(facebook[0].name, "fb_level_win_5");
  EXPECT_EQ(facebook[0].parameters, Json({{"level_id", "5"}, {"level_value", 1.5}}));
  const auto tracked = adjust::AdjustSandbox::trackedEvents();
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].eventToken, "tok5");
  EXPECT_TRUE(logged("🏷️ [Commercial] Invalid levelId: 0"));

  // Calling the Adjust step directly sends level 5 once more, while level 9 has no token and sends
  // nothing: 1 + 1 + 0 = 2.
  policy().trackAdjustLevelEvent(5);
  policy().trackAdjustLevelEvent(9);
  EXPECT_EQ(adjust::AdjustSandbox::trackedEvents().size(), 2u);
}

// The token is looked up as "purchase_" plus the product id, then as "purchase_no_ads". Before any
// tokens are configured there is nothing to fall back to, so the result is empty.
TEST_F(OVCommercialManagerTest, PurchaseTokensFallBackToTheNoAdsToken) {
  adjust::Adjust::initSdk(adjust::AdjustConfig("app", adjust::AdjustEnvironment::Sandbox));
  EXPECT_FALSE(settled().getAdjustPurchaseEventTokenForProduct("gems"));
  policy().updateKRTConfig({{"sdk_adjust_event", "purchase_no_ads:tokN;purchase_gems:tokG"}});
  EXPECT_EQ(policy().getAdjustPurchaseEventTokenForProduct("gems"), "tokG");
  EXPECT_EQ(policy().getAdjustPurchaseEventTokenForProduct("coins"), "tokN");
  EXPECT_EQ(policy().getAdjustPurchaseEventTokenForProduct(std::nullopt), "tokN");

  // A purchase without a currency is reported in USD, with the revenue passed on unchanged.
  policy().trackAdjustPurchaseEvent("gems", 4.99, std::nullopt);
  const auto tracked = adjust::AdjustSandbox::trackedEvents();
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].eventToken, "tokG");
  EXPECT_EQ(tracked[0].revenue, 4.99);
  EXPECT_EQ(tracked[0].currency, "USD");
}

// The tier in the name does not grow with the level: 15 gives 005 but 10 gives 010.
TEST_F(OVCommercialManagerTest, TheFirebaseLevelWinOnlyLogsItsTierName) {
  policy().trackFirebaseLevelWin(15);
  EXPECT_TRUE(logged("Total_Ads_Revenue_005"));
  policy().trackFirebaseLevelWin(10);
  EXPECT_TRUE(logged("Total_Ads_Revenue_010"));
}

// The id survives exactly 1800 s and changes at 1801. The read at 1800 s does not prolong the
// period, or the one a second later would still return the first id.
TEST_F(OVCommercialManagerTest, ThePeriodIdIsRenewedAfterHalfAnHour) {
  const std::string first = policy().sessionId();
  env.advance(1800s);
  EXPECT_EQ(policy().sessionId(), first);
  env.advance(1s);
  EXPECT_NE(policy().sessionId(), first);
  // The user id, unlike the period id, is written to the defaults once made and returned again
  // from then on.
  const std::string user = policy().userId();
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(policy().userId(), user);
  EXPECT_EQ(defaults().stringForKey("QW_USER_ID"), user);
}

// The test configures nothing for dual mode, so this pins the answer for a rewarded unit left at
// its defaults.
TEST_F(OVCommercialManagerTest, DualModeFollowsTheConfiguration) {
  EXPECT_FALSE(OVCommercialManager::isDualAdEnabledForAdType("rewarded_video"));
}

}  // namespace
}  // namespace orvane
