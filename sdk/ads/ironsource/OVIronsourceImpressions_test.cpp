/*
 * Drives impressions through the LevelPlay sandbox and checks what comes out at the other end:
 * stored revenue, Firebase and Facebook events, facade show events, policy records and revenue
 * tiers. The fixture starts the manager first, because that registers it as the impression
 * delegate. Handling is queued on the main queue, so a test has to run the environment until idle
 * before it looks at a result. Stored values and sinks build up within a test, so some tests clear
 * the sinks or compare counts before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/system/UserDefaults.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/levelplay/LevelPlaySandbox.h"
#include "sdk/ads/ironsource/OVIronsourceManager.h"
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "testing/FakeSlice.h"
#include "testing/support/IronSourceTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::UserDefaults;
using platform::vendors::SandboxDelivery;
using platform::vendors::facebook::FacebookSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::levelplay::LevelPlaySandbox;
using platform::vendors::levelplay::LPMImpressionData;

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

// Leaves every other field unset, which lets tests reach the fallbacks for a missing network,
// placement or unit name.
LPMImpressionData impression(std::optional<std::string> unit, std::optional<double> revenue) {
  LPMImpressionData data;
  data.mediationAdUnitId = std::move(unit);
  data.revenue = revenue;
  return data;
}

LPMImpressionData fullImpression(const std::string& unit, double revenue) {
  LPMImpressionData data = impression(unit, revenue);
  data.mediationAdUnitName = "Rewarded Unit";
  data.adNetwork = "Meta";
  data.instanceName = "Bidding";
  data.placement = "SCENE_RV_REVIVE";
  data.auctionId = "auction-1";
  return data;
}

class OVIronsourceImpressionsTest : public test::ServicesTest {
 protected:
  // The order matters: the configuration is loaded before initIronSource reads the app key from
  // it, and start-up work is drained before the policy is created. The last reset removes events
  // sent during start-up, so tests see only what their impressions cause.
  void SetUp() override {
    integrateThinkingData();
    loadConfig(test::ironSourceDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
    OVIronsourceManager::shareIronSourceManager().initIronSource();
    env.runUntilIdle();
    OVCommercialManager::sharedInstance();
    env.runUntilIdle();  // the policy's creation-time read
    FirebaseSandbox::reset();
  }

  // Returns only after the queued handling has run, so results can be read right away.
  void fire(const LPMImpressionData& data) {
    LevelPlaySandbox::fireImpression(data);
    env.runUntilIdle();
  }
  static std::vector<FirebaseSandbox::Event> impressions() {
    return FirebaseSandbox::eventsNamed("ad_impression");
  }
  bool logged(const std::string& text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  void clearSinks() {
    FirebaseSandbox::reset();
    FacebookSandbox::reset();
  }

  // Stands in for the facade under its registered name; reports() gives the show events it was
  // asked to send.
  test::FakeSlice<test::ScriptedNetworkFacade> facade;
  // Records calls made by class name, for managers that have no fake of their own.
  test::ByNameJournal journal;
};

TEST_F(OVIronsourceImpressionsTest, EachConfiguredUnitGivesItsFormatSourceAndStoredKey) {
  struct Case {
    std::optional<std::string> unit;
    std::string format;
    std::string source;
    std::string key;
    std::string showEvent;
  };
  // The last two rows, an id that is not configured as any of the six units and no id at all,
  // expect "unknown" and have no stored key or show event.
  const std::vector<Case> cases = {
      {"rv-1", "rewarded_video", "primary", "RV_RevenueUSD", "ad_reward_show"},
      {"rv-2", "rewarded_video", "secondary", "RV_RevenueUSD", "ad_reward_show"},
      {"inter-1", "interstitial", "primary", "Inter_RevenueUSD", "ad_inter_show"},
      {"inter-2", "interstitial", "secondary", "Inter_RevenueUSD", "ad_inter_show"},
      {"banner-1", "banner", "primary", "Banner_RevenueUSD", "ad_banner_show"},
      {"banner-2", "banner", "secondary", "Banner_RevenueUSD", "ad_banner_show"},
      {"native-1", "unknown", "unknown", "", ""},
      {std::nullopt, "unknown", "unknown", "", ""},
  };
  // Each case gets its own revenue so that overwriting can be told from adding. The case "rv-1"
  // stores 0.002 and "rv-2" then stores 0.003 under the same key; a sum would be 0.005.
  double revenue = 0.001;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit.value_or("(none)"));
    clearSinks();
    // clearSinks does not touch the facade's reports, so they are counted from here.
    const size_t reportsBefore = facade->reports().size();
    revenue += 0.001;
    fire(impression(c.unit, revenue));
    const auto events = impressions();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters["ad_format"], c.format);
    EXPECT_EQ(events[0].parameters["ad_unit_source"], c.source);
    if (!c.key.empty()) {
      EXPECT_DOUBLE_EQ(defaults().doubleForKey(c.key), revenue) << "overwritten, not summed";
    }
    const auto reports = facade->reports();
    if (c.showEvent.empty()) {
      EXPECT_EQ(reports.size(), reportsBefore) << "no facade show event";
    } else {
      ASSERT_EQ(reports.size(), reportsBefore + 1);
      EXPECT_EQ(reports.back().name, c.showEvent);
    }
  }
  // An unmatched unit must not end up stored under its own id either.
  EXPECT_FALSE(defaults().objectForKey("native-1").has_value());
}

TEST_F(OVIronsourceImpressionsTest, RevenueParametersGoToFirebaseAndFacebookUnderBothNames) {
  fire(fullImpression("rv-1", 0.0123));
  const Json expected{{"ad_platform", "ironSource"},
                      {"ad_unit", "rv-1"},
                      {"ad_format", "rewarded_video"},
                      {"ad_source", "Meta"},
                      {"ad_unit_name", "Bidding"},
                      {"ad_unit_source", "primary"},
                      {"value", 0.0123},
                      {"currency", "USD"}};
  // One impression gives one event under each name at each service, all four with equal
  // parameters.
  for (const char* name : {"ad_impression", "Ad_Impression_Revenue"}) {
    const auto firebase = FirebaseSandbox::eventsNamed(name);
    ASSERT_EQ(firebase.size(), 1u) << name;
    EXPECT_EQ(firebase[0].parameters, expected);
    const auto facebook = FacebookSandbox::eventsNamed(name);
    ASSERT_EQ(facebook.size(), 1u) << name;
    EXPECT_EQ(facebook[0].parameters, expected);
  }
  EXPECT_TRUE(logged("instance: Bidding, network: Meta, unit: rv-1"));

  clearSinks();
  // A missing network or instance name becomes empty text in the event but "N/A" in the log.
  fire(impression("inter-1", 0.5));
  const Json sparse = impressions().at(0).parameters;
  EXPECT_EQ(sparse["ad_source"], "");
  EXPECT_EQ(sparse["ad_unit_name"], "");
  EXPECT_TRUE(logged("instance: N/A, network: N/A"));
}

TEST_F(OVIronsourceImpressionsTest, TheFacadeShowEventNamesItsSceneAndLeavesOutEmptyValues) {
  fire(fullImpression("rv-1", 0.02));
  // Revenue 0.0 is present, so the event is still sent, but "ad_revenue" is left out of it. With
  // no placement set, the scene comes from the unit name.
  LPMImpressionData named = impression("inter-1", 0.0);
  named.mediationAdUnitName = "Inter Unit";
  fire(named);
  fire(impression("banner-2", 0.01));
  const auto reports = facade->reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].parameters, Json({{"ad_scene", "SCENE_RV_REVIVE"},
                                         {"ad_unit_id", "rv-1"},
                                         {"ad_network", "Meta"},
                                         {"ad_revenue", 0.02},
                                         {"auction_id", "auction-1"}}));
  EXPECT_EQ(reports[1].parameters, Json({{"ad_scene", "Inter Unit"}, {"ad_unit_id", "inter-1"}}))
      << "no revenue above 0";
  EXPECT_EQ(reports[2].parameters,
            Json({{"ad_scene", "banner"}, {"ad_unit_id", "banner-2"}, {"ad_revenue", 0.01}}))
      << "without placement and unit name the scene is the format";
}

TEST_F(OVIronsourceImpressionsTest, AnImpressionWithoutRevenueIsDropped) {
  // The id is a configured one, so the missing revenue alone must stop the stored value, the
  // policy record and the events.
  fire(impression("rv-1", std::nullopt));
  EXPECT_TRUE(FirebaseSandbox::events().empty());
  EXPECT_TRUE(facade->reports().empty());
  EXPECT_FALSE(defaults().objectForKey("RV_RevenueUSD").has_value());
  EXPECT_FALSE(OVAdUnitPerformanceRecord::stored("rv-1").is_object());
  EXPECT_TRUE(logged("Impression data without revenue"));
}

TEST_F(OVIronsourceImpressionsTest, EveryImpressionIsRecordedWithThePolicy) {
  fire(impression("rv-1", 0.03));
  // The policy gets a record even for a unit that matches no configured format.
  fire(impression("native-1", 0.01));
  const Json record = OVAdUnitPerformanceRecord::stored("rv-1");
  EXPECT_EQ(record["totalShows"], 1);
  EXPECT_EQ(record["totalRevenue"], 0.03);
  EXPECT_EQ(OVAdUnitPerformanceRecord::stored("native-1")["totalShows"], 1);
  // Comes from the "rv-1" impression, since "native-1" has no pair of ids to compare.
  EXPECT_TRUE(logged("Optimal rewarded_video unit: rv-1"));
}

TEST_F(OVIronsourceImpressionsTest, ARewardedImpressionPastTheFacebookLimitSwitchesUnits) {
  // Makes the class answer the method by name. Without it the switch would end in the warning
  // checked at the end of this test.
  journal.answer("OVRewardedVideoManager", {"-switchToSecondaryAdIfNeeded"});
  auto& policy = OVCommercialManager::sharedInstance();
  // With this limit, three shows and one click are enough for the policy to ask for a switch, so
  // both impressions below meet the same policy state and differ only in format.
  policy.updateKRTConfig({{"sdk_fb_ctl", "1;2;5"}});
  for (int i = 0; i < 3; ++i) policy.recordFacebookAdShow();
  policy.recordFacebookAdClick();
  fire(impression("inter-1", 0.01));
  EXPECT_TRUE(journal.lines().empty()) << "rewarded only";
  // The secondary unit triggers the call as well; whether there is anything to switch is left to
  // the called manager.
  fire(impression("rv-2", 0.01));
  EXPECT_EQ(journal.lines(),
            std::vector<std::string>{"OVRewardedVideoManager -switchToSecondaryAdIfNeeded"});

  // Clearing removes all registered classes. The facade is installed again and the rewarded
  // manager is not, so the policy still asks for a switch but nobody can carry it out.
  platform::ClassRegistry::shared().clear();
  facade.install();
  fire(impression("rv-1", 0.01));
  EXPECT_TRUE(logged("OVRewardedVideoManager cannot switch its ad unit"));
}

TEST_F(OVIronsourceImpressionsTest, ImpressionsAddUpToTheCumulativeTiers) {
  // This single impression passes the first three tiers at once. The next one raises the total to
  // 0.039, which reaches no further tier.
  fire(impression("rv-1", 0.035));
  fire(impression("native-1", 0.004));
  std::vector<std::string> names;
  for (const auto& event : FirebaseSandbox::events()) {
    if (event.name.rfind("Total_Ads_Revenue_", 0) == 0) names.push_back(event.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Total_Ads_Revenue_001", "Total_Ads_Revenue_002",
                                             "Total_Ads_Revenue_003"}));
  // The third tier carries the format of the impression that crossed it, not of the latest one.
  EXPECT_EQ(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_003")[0].parameters["ad_format"],
            "rewarded_video");
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("TaichiTroasTotalUSD"), 0.039)
      << "the unknown unit counts too";

  // The reset clears the total and also the memory of fired tiers, so 0.01 fires the first tier
  // again. The sink was not cleared, hence two events in all.
  OVIronsourceManager::shareIronSourceManager().qw_resetRevenueMilestonesForDebug();
  env.runUntilIdle();
  EXPECT_FALSE(defaults().objectForKey("TaichiTroasTotalUSD").has_value());
  OVIronsourceManager::shareIronSourceManager().reportMultiLevelTaichiRevenue(0.01, "banner",
                                                                              "primary");
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_001").size(), 2u);
}

// Four threads with five impressions each give 20 impressions of 0.001, a total of 0.02.
TEST_F(OVIronsourceImpressionsTest, ImpressionsFromRealThreadsAreHandledOnTheMainQueue) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 5; ++i) {
        LevelPlaySandbox::fireImpression(impression("banner-1", 0.001),
                                         SandboxDelivery::realThread());
      }
    });
  }
  // The order is needed: first the threads that fire, then the sandbox's delivery threads, and
  // only then the main queue. Running the queue earlier could miss impressions not yet posted.
  for (auto& thread : threads) thread.join();
  LevelPlaySandbox::joinThreads();
  env.runUntilIdle();
  EXPECT_EQ(impressions().size(), 20u);
  // Twenty additions of 0.001 need not give exactly 0.02 in floating point, so a small tolerance
  // is allowed.
  EXPECT_NEAR(defaults().doubleForKey("TaichiTroasTotalUSD"), 0.02, 1e-12);
  EXPECT_EQ(OVAdUnitPerformanceRecord::stored("banner-1")["totalShows"], 20);
  // The tier fires once although the impressions come from several threads, because they are
  // handled one after another on the main queue.
  EXPECT_EQ(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_002").size(), 1u);
}

}  // namespace
}  // namespace orvane
