/*
 * Checks how the per-unit records are built up, read back and turned into scores and unit choices.
 * Cases either go through the recording methods and inspect the raw stored dictionary, or write a
 * record straight into the defaults under its prefixed key and ask for a decision. The defaults
 * are thus the state that ties writer and reader together, and the key prefix has to match on both
 * sides.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::UserDefaults;

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

class OVCommercialPerformanceTest : public test::OrvaneTest {
 protected:
  // Log lines are written on the logger's queue.
  bool logged(const std::string& text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  OVCommercialManager& policy() { return OVCommercialManager::sharedInstance(); }
  // Reads past the defaults that getAdUnitPerformanceData fills in, so a case sees exactly what
  // was written.
  static Json stored(const std::string& unit) { return OVAdUnitPerformanceRecord::stored(unit); }
};

// These defaults lack totalECPM and ecpmCount, so code that adds to a record has to read an absent
// field as zero.
TEST_F(OVCommercialPerformanceTest, AMissingRecordReadsAsTheDefaults) {
  EXPECT_EQ(policy().getAdUnitPerformanceData("u"), Json({{"adUnitId", "u"},
                                                          {"adType", "unknown"},
                                                          {"totalRequests", 0},
                                                          {"totalShows", 0},
                                                          {"successShows", 0},
                                                          {"totalRevenue", 0.0},
                                                          {"averageECPM", 0.0},
                                                          {"fillRate", 0.0},
                                                          {"averageRevenue", 0.0},
                                                          {"lastUpdate", 0}}));
}

TEST_F(OVCommercialPerformanceTest, TheLoadRecordRewritesItsTwelveFields) {
  policy().recordAdLoadRequest("u", "banner");
  // Moving the clock between the two writes makes the lastUpdate check below prove that the second
  // write set a new time.
  env.advance(5s);
  policy().recordAdLoadRequest("u", std::nullopt);
  EXPECT_EQ(stored("u"), Json({{"adUnitId", "u"},
                               {"adType", "unknown"},
                               {"totalRequests", 2},
                               {"totalShows", 0},
                               {"successShows", 0},
                               {"totalRevenue", 0.0},
                               {"totalECPM", 0.0},
                               {"ecpmCount", 0},
                               {"averageECPM", 0.0},
                               {"fillRate", 0.0},
                               {"averageRevenue", 0.0},
                               {"lastUpdate", platform::Clock::nowSeconds()}}));

  // The second update fails and has no eCPM: it counts as a show, but its 0.7 revenue and its zero
  // sample are dropped. After the third load request the record has 3 requests, 2 shows and 1
  // success, hence a fill rate of 1/3 and an average eCPM of 2.0 / 1.
  policy().updateAdUnitPerformance("u", "banner", 2.0, 0.5, true);
  policy().updateAdUnitPerformance("u", "banner", 0.0, 0.7, false);
  policy().recordAdLoadRequest("u", "banner");
  const Json record = stored("u");
  EXPECT_EQ(record["totalRequests"], 3);
  EXPECT_EQ(record["totalShows"], 2);
  EXPECT_EQ(record["successShows"], 1);
  EXPECT_EQ(record["totalRevenue"], 0.5);
  EXPECT_EQ(record["ecpmCount"], 1);
  EXPECT_EQ(record["averageECPM"], 2.0);
  EXPECT_DOUBLE_EQ(record["fillRate"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(record["averageRevenue"], 0.5);

  policy().recordAdLoadRequest("", "banner");
  EXPECT_TRUE(logged("🏷️ [Commercial] Invalid adUnitId for load request record"));
}

TEST_F(OVCommercialPerformanceTest, TheImpressionRecordEditsACopyAndKeepsOtherFields) {
  policy().recordAdLoadRequest("u", "rewarded_video");
  policy().recordAdUnitPerformance("u", 0.02, 1.0, 0.0, true);
  policy().recordAdUnitPerformance("u", 0.04, 1.0, 0.5, true);
  // A failed impression raises the request count alone; its 9.0 must not reach the revenue.
  policy().recordAdUnitPerformance("u", 9.0, 1.0, 0.0, false);
  const Json record = stored("u");
  EXPECT_EQ(record["adType"], "rewarded_video") << "kept";
  EXPECT_EQ(record["successShows"], 0) << "kept";
  // One load request plus three impressions make 4, so 2 shows give the fill rate of 0.5 checked
  // below.
  EXPECT_EQ(record["totalRequests"], 4);
  EXPECT_EQ(record["totalShows"], 2);
  EXPECT_EQ(record["totalClicks"], 1) << "the integer part of 0.5 × 2";
  EXPECT_DOUBLE_EQ(record["totalRevenue"].get<double>(), 0.06);
  EXPECT_DOUBLE_EQ(record["averageECPM"].get<double>(), 0.03);
  EXPECT_DOUBLE_EQ(record["averageRevenue"].get<double>(), 0.03);
  EXPECT_DOUBLE_EQ(record["fillRate"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(record["clickRate"].get<double>(), 0.5);
  EXPECT_EQ(record["lastUpdated"], Json({{"$date", platform::Clock::nowMillis()}}));

  policy().recordAdUnitPerformance(std::nullopt, 1.0, 1.0, 0.0, true);
  // A first impression that fails leaves 0 shows, so the averages and the click rate have to come
  // out as 0 and not as a division by zero.
  policy().recordAdUnitPerformance("fresh", 0.0, 1.0, 0.0, false);
  const Json fresh = stored("fresh");
  EXPECT_EQ(fresh["totalRequests"], 1);
  EXPECT_EQ(fresh["totalShows"], 0);
  EXPECT_EQ(fresh["averageECPM"], 0.0);
  EXPECT_EQ(fresh["clickRate"], 0.0);
}

TEST_F(OVCommercialPerformanceTest, ScoresWeighTheRecordAgainstTheCurrentECPM) {
  defaults().setObject(
      Json{{"totalShows", 200}, {"averageECPM", 2.0}, {"fillRate", 0.9}, {"averageRevenue", 0.01}},
      "QW_AdUnit_Performance_a");
  // 200 shows cap the weight at 1: 0.3 × 2.0 + 0.2 × 0.9 × 100 + 0.1 × 0.01 × 10 = 0.6 + 18 +
  // 0.01.
  EXPECT_NEAR(policy().getAdUnitScore("a"), 18.61, 1e-9);
  EXPECT_NEAR(policy().calculateAdUnitScore("a", 1.0), 18.61 + 0.4 * 1.0 * 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(policy().calculateAdUnitScore("none", 3.0), 3.0) << "no record: the eCPM";
  defaults().setObject(Json{{"totalShows", 50}, {"averageECPM", 1.0}},
                       "QW_AdUnit_Performance_half");
  // 50 shows give a weight of 0.5, so the current eCPM is scaled by 1 - 0.25 = 0.75. The missing
  // fill rate and average revenue add nothing, and the score is 0.15 + 0.6 = 0.75.
  EXPECT_NEAR(policy().calculateAdUnitScore("half", 2.0), 0.3 * 0.5 + 0.4 * 2.0 * 0.75, 1e-9);
}

TEST_F(OVCommercialPerformanceTest, TheBetterScoringUnitWinsTiesToThePrimary) {
  EXPECT_FALSE(policy().compareAdUnitsAndSelectOptimal(std::nullopt, std::nullopt));
  EXPECT_EQ(policy().compareAdUnitsAndSelectOptimal("p", std::nullopt), "p");
  EXPECT_EQ(policy().compareAdUnitsAndSelectOptimal(std::nullopt, "s"), "s");
  EXPECT_EQ(policy().compareAdUnitsAndSelectOptimal("p", "s"), "p") << "equal scores";
  // A fill rate of 0.5 alone scores 0.2 × 0.5 × 100 = 10, against 0 for the unit without a record.
  defaults().setObject(Json{{"fillRate", 0.5}}, "QW_AdUnit_Performance_s");
  EXPECT_EQ(policy().compareAdUnitsAndSelectOptimal("p", "s"), "s");
  // The primary now scores its whole eCPM of 30 against the secondary's 10.
  EXPECT_EQ(policy().selectOptimalAdUnitBetween("p", "s", 30.0, 0.0), "p")
      << "no record scores its eCPM";
}

TEST_F(OVCommercialPerformanceTest, SourceSwitchOfAUnitAndTheReport) {
  // The three records sit at the limits: "a" has just enough shows for the fill rule, "b" for the
  // eCPM rule, and "c" is one show short of the latter with a good fill rate.
  defaults().setObject(Json{{"totalShows", 20}, {"fillRate", 0.4}, {"averageECPM", 5.0}},
                       "QW_AdUnit_Performance_a");
  defaults().setObject(Json{{"totalShows", 50}, {"fillRate", 0.9}, {"averageECPM", 0.9}},
                       "QW_AdUnit_Performance_b");
  defaults().setObject(Json{{"totalShows", 49}, {"fillRate", 0.9}, {"averageECPM", 0.9}},
                       "QW_AdUnit_Performance_c");
  EXPECT_TRUE(policy().shouldSwitchAdSource("a", "banner"));
  EXPECT_TRUE(policy().shouldSwitchAdSource("b", "banner"));
  EXPECT_FALSE(policy().shouldSwitchAdSource("c", "banner"));
  EXPECT_FALSE(policy().shouldSwitchAdSource("none", "banner"));

  // The key has the right prefix but holds text, so the report must keep to 3 entries.
  defaults().setString("not a record", "QW_AdUnit_Performance_broken");
  const Json report = policy().getPerformanceReport();
  EXPECT_EQ(report.size(), 3u);
  EXPECT_EQ(report["b"]["totalShows"], 50);
  policy().resetAdUnitPerformanceData("b");
  EXPECT_FALSE(policy().getPerformanceReport().contains("b"));
}

TEST_F(OVCommercialPerformanceTest, TheFacebookUnitIsPreferredWhileItMayBeShown) {
  EXPECT_FALSE(policy().selectOptimalAdUnitIdForType("rewarded_video"));
  policy().setAdUnitConfigs(
      {{"rewarded_video", {{"facebook", "facebook-unit"}, {"other", "other-unit"}}},
       {"banner", {{"facebook", "plain"}, {"other", "other-banner"}}}});
  // The control switch is off by default, so the Facebook unit may be shown and its 2.5 beats 2.0.
  EXPECT_EQ(policy().selectOptimalAdUnitIdForType("rewarded_video"), "facebook-unit");
  EXPECT_EQ(policy().selectOptimalAdUnitIdForType("banner"), "plain") << "2.0 >= 2.0";
  // Has to run before the update below, or the start-up text could still replace "1;0;0".
  env.runUntilIdle();  // the creation-time read of the start-up record
  policy().updateKRTConfig({{"sdk_fb_ctl", "1;0;0"}});
  // One show exceeds 0 and a rate of 0 percent already reaches a limit of 0, so the Facebook unit
  // is refused. The estimates have not changed, which leaves that refusal as the reason for the
  // other unit.
  defaults().setInteger(1, "fb_show_count_today");
  EXPECT_EQ(policy().selectOptimalAdUnitIdForType("rewarded_video"), "other-unit");
}

TEST_F(OVCommercialPerformanceTest, DamagedRecordsReadSafely) {
  // Each field is damaged differently: text and a list where numbers belong, a huge average, and a
  // request count far outside the 64-bit range, which C++ does not define a plain cast for.
  defaults().setObject(Json{{"totalShows", "many"},
                            {"fillRate", Json::array()},
                            {"averageECPM", 1e300},
                            {"totalRequests", -1e30}},
                       "QW_AdUnit_Performance_x");
  // The unreadable show count is taken as 0, too few for a switch.
  EXPECT_FALSE(policy().shouldSwitchAdForType("banner", "x"));
  policy().recordAdLoadRequest("x", "banner");
  policy().recordAdUnitPerformance("x", 0.1, 1.0, 0.0, true);
  // Both writers ran over the damaged record: the load request carried the shows over as 0, and
  // the successful impression made them 1.
  EXPECT_EQ(stored("x")["totalShows"], 1);
}

}  // namespace
}  // namespace orvane
