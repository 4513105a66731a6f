/*
 * Runs the tier engine against sandboxed Firebase and Facebook sinks and the stored defaults. Most
 * engine tests loop over a table of the four variants, whose expected names, keys and parameters
 * are spelled out here instead of being read from the engine. The usual path is to report, let the
 * queue run with env.runUntilIdle(), then compare the sinks and the stored total and tier. Each
 * pass of such a loop that stores state ends with nextVariant(), because stored totals and
 * recorded events would otherwise leak into the next variant.
 */
#include "sdk/ads/format/OVRevenueTiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/format.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "sdk/ads/format/OVRevenueTierTable.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::UserDefaults;
using platform::vendors::facebook::FacebookSandbox;
using platform::vendors::firebase::FirebaseSandbox;

// The same store the engine writes to, so tests can both seed earlier state and read results
// through it.
UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

// What one variant is expected to do, kept apart from the engine's own Spec so that a wrong key,
// label or name there shows up as a mismatch.
struct Variant {
  std::string name;
  OVRevenueTierVariant variant;
  std::string queueLabel;
  std::string totalKey;
  std::string tierKey;
  std::string eventPrefix;  // of the tier's own name
  bool troas;               // IronSource's events, or the MAX interstitial's and banner's

  // Event names count from 1 while indexes count from 0: index 2 gives a name ending in "003".
  std::string tierName(int index) const { return format("%@%03ld", eventPrefix, long(index + 1)); }
  std::string facebookName(int index) const {
    return troas ? "FB_" + tierName(index) : tierName(index);
  }
  Json firebaseParameters(double total, int index, const std::string& adFormat,
                          const std::string& adSource) const {
    // The same expression as in the tier table, so the doubles are identical and the Json can be
    // compared exactly.
    const double threshold = (index + 1) / 100.0;
    if (troas) {
      return {{"value", total},        {"currency", "USD"},   {"ad_format", adFormat},
              {"ad_source", adSource}, {"tier_index", index}, {"tier_threshold", threshold}};
    }
    return {{"value", total},
            {"threshold", threshold},
            {"ad_format", adFormat},
            {"ad_source", adSource}};
  }
  Json facebookParameters(double total, int index, const std::string& adFormat,
                          const std::string& adSource) const {
    // Without the Troas shape both services get the same parameters. With it, the total is missing
    // from the Facebook ones because it is checked separately as valueToSum.
    if (!troas) return firebaseParameters(total, index, adFormat, adSource);
    return {{"fb_currency", "USD"},
            {"ad_format", adFormat},
            {"ad_source", adSource},
            {"tier_index", index},
            {"tier_threshold", (index + 1) / 100.0}};
  }
};

// The first two entries deliberately have the same label, keys and names, since those variants
// share one total.
const std::vector<Variant>& variants() {
  static const std::vector<Variant> all = {
      {"IronSource", OVRevenueTierVariant::IronSource, "com.qw.revenue.milestones",
       "TaichiTroasTotalUSD", "TaichiTroasLastTier", "Total_Ads_Revenue_", true},
      {"MAX rewarded", OVRevenueTierVariant::MaxRewarded, "com.qw.revenue.milestones",
       "TaichiTroasTotalUSD", "TaichiTroasLastTier", "Total_Ads_Revenue_", true},
      {"MAX interstitial", OVRevenueTierVariant::MaxInterstitial,
       "com.orvanesdk.interstitial.revenue", "Interstitial_RevenueUSD", "Interstitial_LastTier",
       "Total_Ads_Revenue_", false},
      {"MAX banner", OVRevenueTierVariant::MaxBanner, "com.orvanesdk.banner.revenue",
       "MAX_Banner_RevenueUSD", "MAX_Banner_LastTier", "Total_Ads_Revenue_Banner_", false},
  };
  return all;
}

// Keeps the order in which events were recorded, so comparing the list checks order and duplicates
// as well as names.
std::vector<std::string> firebaseNames() {
  std::vector<std::string> names;
  for (const auto& event : FirebaseSandbox::events()) names.push_back(event.name);
  return names;
}

std::vector<std::string> facebookNames() {
  std::vector<std::string> names;
  for (const auto& event : FacebookSandbox::events()) names.push_back(event.name);
  return names;
}

class OVRevenueTiersTest : public test::OrvaneTest {
 protected:
  // Empties the recorded events but leaves the stored total and tier, so a test can look at the
  // events of a second report alone.
  void clearSinks() {
    FirebaseSandbox::reset();
    FacebookSandbox::reset();
  }
  // A fresh install and empty sinks for the next variant of a table.
  void nextVariant() {
    // Needed above all between IronSource and MAX rewarded: they share their keys, so without a
    // fresh store the second would start from the first one's total and tier.
    env.reinstall();
    clearSinks();
  }
};

TEST_F(OVRevenueTiersTest, TheTableHoldsTenTiersOfOneCentEach) {
  const auto& tiers = OVRevenueTierTable::tiers();
  ASSERT_EQ(tiers.size(), 10u);
  EXPECT_EQ(tiers[0].eventName, "Total_Ads_Revenue_001");
  EXPECT_DOUBLE_EQ(tiers[0].threshold, 0.01);
  EXPECT_EQ(tiers[9].eventName, "Total_Ads_Revenue_010");
  EXPECT_DOUBLE_EQ(tiers[9].threshold, 0.10);
  EXPECT_EQ(OVRevenueTierTable::bannerTiers()[4].eventName, "Total_Ads_Revenue_Banner_005");
  EXPECT_DOUBLE_EQ(OVRevenueTierTable::bannerTiers()[4].threshold, 0.05);
}

TEST_F(OVRevenueTiersTest, CurrentTierAtBothEdgesOfEachThreshold) {
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.0), -1);
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.0099), -1);
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.01), 0);
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.0199), 0);
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.05), 4);
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.1), 9);
  EXPECT_EQ(OVRevenueTierTable::currentTier(25.0), 9);
  // 0.01 - 1e-10 plus the tolerance of 1e-9 lies above 0.01, while 0.01 - 1e-8 plus the same
  // tolerance still falls short of it.
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.01 - 1e-10), 0) << "within the tolerance";
  EXPECT_EQ(OVRevenueTierTable::currentTier(0.01 - 1e-8), -1) << "outside it";
}

// 0.035 passes 0.01, 0.02 and 0.03, so one report gives three events, and each carries the whole
// total 0.035 rather than its own threshold.
TEST_F(OVRevenueTiersTest, AFirstImpressionFiresEveryTierItCrossesInOrderWithTheTotal) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    OVRevenueTiers::report(v.variant, 0.035, "rewarded_video", "primary");
    EXPECT_TRUE(FirebaseSandbox::events().empty()) << "the work runs on the queue";
    env.runUntilIdle();

    EXPECT_EQ(firebaseNames(),
              (std::vector<std::string>{v.tierName(0), v.tierName(1), v.tierName(2)}));
    EXPECT_EQ(facebookNames(),
              (std::vector<std::string>{v.facebookName(0), v.facebookName(1), v.facebookName(2)}));
    const auto firebase = FirebaseSandbox::events();
    const auto facebook = FacebookSandbox::events();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(firebase[i].parameters,
                v.firebaseParameters(0.035, i, "rewarded_video", "primary"));
      EXPECT_EQ(facebook[i].parameters,
                v.facebookParameters(0.035, i, "rewarded_video", "primary"));
      if (v.troas) {
        // Exact equality holds because the first total is 0 + 0.035, which involves no rounding.
        EXPECT_EQ(facebook[i].valueToSum, 0.035);
      } else {
        EXPECT_FALSE(facebook[i].valueToSum.has_value());
      }
    }
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(v.totalKey), 0.035);
    // The stored value is the index of the last tier fired, not a count: three tiers leave 2.
    EXPECT_EQ(defaults().integerForKey(v.tierKey), 2);

    clearSinks();
    OVRevenueTiers::report(v.variant, 0.004, "rewarded_video", "primary");
    env.runUntilIdle();
    EXPECT_TRUE(FirebaseSandbox::events().empty()) << "0.039 crosses nothing new";
    EXPECT_TRUE(FacebookSandbox::events().empty());
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(v.totalKey), 0.039);
    EXPECT_EQ(defaults().integerForKey(v.tierKey), 2);

    nextVariant();
  }
}

TEST_F(OVRevenueTiersTest, ATotalOfExactlyAThresholdReachesIt) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    OVRevenueTiers::report(v.variant, 0.04, std::nullopt, std::nullopt);
    env.runUntilIdle();
    // The first report only prepares a total of 0.04 and fires indexes 0 to 3; dropping those
    // events leaves just the one under test.
    clearSinks();
    OVRevenueTiers::report(v.variant, 0.01, std::nullopt, std::nullopt);
    env.runUntilIdle();
    EXPECT_EQ(firebaseNames(), std::vector<std::string>{v.tierName(4)});
    EXPECT_EQ(FirebaseSandbox::events()[0].parameters, v.firebaseParameters(0.05, 4, "", ""))
        << "absent format and source are empty";
    EXPECT_EQ(defaults().integerForKey(v.tierKey), 4);
    nextVariant();
  }
}

// A hundred additions of 0.0001 end slightly under 0.01 in doubles. The tier must still fire, and
// only once, while the stored total keeps its unrounded value.
TEST_F(OVRevenueTiersTest, SmallImpressionsReachAThresholdTheirDoubleSumMissesByAHair) {
  double sum = 0.0;
  for (int i = 0; i < 100; ++i) sum += 0.0001;
  // Confirms the premise first: if the sum were not below 0.01, the test would pass even without
  // the tolerance.
  ASSERT_LT(sum, 0.01) << "the fault this guards against";
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    for (int i = 0; i < 100; ++i) OVRevenueTiers::report(v.variant, 0.0001, "banner", "unknown");
    env.runUntilIdle();
    EXPECT_EQ(firebaseNames(), std::vector<std::string>{v.tierName(0)});
    // The local sum repeats the engine's additions in the same order, so it gathers the same
    // rounding.
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(v.totalKey), sum) << "the total stays a double";
    nextVariant();
  }
}

// 0.2 is past the last threshold, so all ten tiers fire at once. After the restart the total grows
// to 0.7, but the current tier is still 9 and equals the stored one, so nothing fires.
TEST_F(OVRevenueTiersTest, EachTierFiresOncePerInstallAcrossRestarts) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    OVRevenueTiers::report(v.variant, 0.2, "interstitial", "secondary");
    env.runUntilIdle();
    EXPECT_EQ(FirebaseSandbox::events().size(), 10u);
    EXPECT_EQ(firebaseNames().back(), v.tierName(9));
    clearSinks();
    // A restart, unlike a reinstall, keeps the stored defaults; the final total of 0.7 depends on
    // that.
    env.restart();
    OVRevenueTiers::report(v.variant, 0.5, "interstitial", "secondary");
    env.runUntilIdle();
    EXPECT_TRUE(FirebaseSandbox::events().empty());
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(v.totalKey), 0.7) << "the total keeps growing";
    nextVariant();
  }
}

TEST_F(OVRevenueTiersTest, ADeltaOfZeroOrLessOrNotANumberChangesNothing) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    // NaN and infinity need their own cases: a plain delta <= 0 check would let both through.
    for (double delta : {0.0, -0.02, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
      OVRevenueTiers::report(v.variant, delta, "banner", "primary");
    }
    env.runUntilIdle();
    // Neither key may even exist afterwards, which shows that the report stopped before touching
    // the store, not that it added 0.
    EXPECT_FALSE(defaults().objectForKey(v.totalKey).has_value());
    EXPECT_FALSE(defaults().objectForKey(v.tierKey).has_value());
    EXPECT_TRUE(FirebaseSandbox::events().empty());
    EXPECT_TRUE(env.log().contains("delta<=0"));
    nextVariant();
  }
}

// The total goes from 0.015 to 0.025 across two variants: the first report fires index 0, the
// second index 1. Each event names the format of the report that crossed the threshold.
TEST_F(OVRevenueTiersTest, IronSourceAndMaxRewardedShareOneTotal) {
  OVRevenueTiers::report(OVRevenueTierVariant::IronSource, 0.015, "banner", "primary");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxRewarded, 0.01, "rewarded_video", "unknown");
  env.runUntilIdle();
  const auto events = FirebaseSandbox::events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].parameters["ad_format"], "banner");
  EXPECT_EQ(events[1].name, "Total_Ads_Revenue_002");
  EXPECT_EQ(events[1].parameters["value"], 0.025);
  EXPECT_EQ(events[1].parameters["ad_format"], "rewarded_video");
  EXPECT_EQ(OVRevenueTiers::queueLabel(OVRevenueTierVariant::IronSource),
            OVRevenueTiers::queueLabel(OVRevenueTierVariant::MaxRewarded));
}

// Each total ends as exactly what its own variant reported; a shared key would show up as a sum
// such as 0.07.
TEST_F(OVRevenueTiersTest, TheMaxFormatsKeepTheirOwnTotals) {
  OVRevenueTiers::report(OVRevenueTierVariant::IronSource, 0.05, "banner", "primary");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxInterstitial, 0.02, "interstitial", "primary");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, 0.01, "banner", "primary");
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("TaichiTroasTotalUSD"), 0.05);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("Interstitial_RevenueUSD"), 0.02);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.01);
  EXPECT_FALSE(defaults().objectForKey("Banner_RevenueUSD").has_value())
      << "the MAX banner leaves IronSource's last banner impression alone";
}

TEST_F(OVRevenueTiersTest, TheMaxBannerTakesOverAnEarlierTotalOnce) {
  defaults().setDouble(0.025, "Banner_RevenueUSD");
  // Index 1 says that 001 and 002 were already sent, so the new total of 0.035 may fire 003 only.
  defaults().setInteger(1, "Banner_LastTier");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, 0.01, "banner", "primary");
  env.runUntilIdle();
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"Total_Ads_Revenue_Banner_003"});
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.035);
  EXPECT_EQ(defaults().integerForKey("MAX_Banner_LastTier"), 2);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("Banner_RevenueUSD"), 0.025) << "left as it was";

  // IronSource overwrites its last banner impression; the MAX total does not take it again.
  defaults().setDouble(0.9, "Banner_RevenueUSD");
  clearSinks();
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, 0.001, "banner", "primary");
  env.runUntilIdle();
  // 0.035 + 0.001 shows that the seeded 0.9 was ignored, because the variant's own total exists by
  // now.
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.036);
  EXPECT_TRUE(FirebaseSandbox::events().empty());
}

// With no earlier tier stored, the 0.5 is not a running total. Taking it over would give 0.51 and
// fire all ten tiers instead of the first alone.
TEST_F(OVRevenueTiersTest, TheMaxBannerTakesNothingOverWithoutAnEarlierTier) {
  defaults().setDouble(0.5, "Banner_RevenueUSD");  // IronSource's last banner impression only
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, 0.01, "banner", "primary");
  env.runUntilIdle();
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"Total_Ads_Revenue_Banner_001"});
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.01);
}

TEST_F(OVRevenueTiersTest, TheMaxBannerTakesNothingOverOnceItHasItsOwnTotal) {
  // An own total without an own tier reads as tier -1, so 0.011 fires index 0. Had the earlier
  // 0.05 and tier 4 been taken over, the event would have been 006.
  defaults().setDouble(0.001, "MAX_Banner_RevenueUSD");
  defaults().setDouble(0.05, "Banner_RevenueUSD");
  defaults().setInteger(4, "Banner_LastTier");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxBanner, 0.01, "banner", "primary");
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.011);
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"Total_Ads_Revenue_Banner_001"});
}

// Four threads with 25 reports of 0.001 make 0.1. A lost update would leave the total short, and
// an interleaved one could repeat a tier or fire it out of order.
TEST_F(OVRevenueTiersTest, ImpressionsFromSeveralThreadsAddUpAndFireEachTierOnce) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // Capturing v by reference is fine because the threads are joined before the loop moves on.
      threads.emplace_back([&v] {
        for (int i = 0; i < 25; ++i) OVRevenueTiers::report(v.variant, 0.001, "banner", "x");
      });
    }
    for (auto& thread : threads) thread.join();
    env.runUntilIdle();
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) expected.push_back(v.tierName(i));
    EXPECT_EQ(firebaseNames(), expected);
    // A hundred additions gather rounding in an order-independent but non-zero amount, hence a
    // small margin instead of an exact match.
    EXPECT_NEAR(defaults().doubleForKey(v.totalKey), 0.1, 1e-12);
    nextVariant();
  }
}

TEST_F(OVRevenueTiersTest, TheDebugResetClearsTheVariantsTotalAndTier) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    // Earlier banner values are seeded for every variant, to show that only the banner's reset
    // touches them. The banner itself first takes over 0.5 and tier 3, so its total before the
    // reset is 0.52.
    defaults().setDouble(0.5, "Banner_RevenueUSD");
    defaults().setInteger(3, "Banner_LastTier");
    OVRevenueTiers::report(v.variant, 0.02, "banner", "primary");
    env.runUntilIdle();
    OVRevenueTiers::resetForDebug(v.variant);
    env.runUntilIdle();
    EXPECT_FALSE(defaults().objectForKey(v.totalKey).has_value());
    EXPECT_FALSE(defaults().objectForKey(v.tierKey).has_value());
    EXPECT_TRUE(env.log().contains("已清除累计&档位状态"));
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("Banner_RevenueUSD"), 0.5) << "never reset";
    EXPECT_EQ(defaults().objectForKey("Banner_LastTier").has_value(),
              v.variant != OVRevenueTierVariant::MaxBanner)
        << "only the banner drops the earlier tier, so that nothing is taken over again";

    clearSinks();
    // For the banner this also proves that the 0.5 left behind is not taken over again: the total
    // is 0.01 and index 0 fires alone.
    OVRevenueTiers::report(v.variant, 0.01, "banner", "primary");
    env.runUntilIdle();
    EXPECT_EQ(firebaseNames(), std::vector<std::string>{v.tierName(0)}) << "from the start";
    nextVariant();
  }
}

// -7 is read as -1, so 0.01 fires the first tier. 99 is read as 10, above the highest index 9, so
// even a total of 0.5 fires nothing for the interstitial.
TEST_F(OVRevenueTiersTest, AStoredTierOutOfRangeIsReadSafely) {
  defaults().setInteger(-7, "TaichiTroasLastTier");
  defaults().setInteger(99, "Interstitial_LastTier");
  OVRevenueTiers::report(OVRevenueTierVariant::IronSource, 0.01, "banner", "primary");
  OVRevenueTiers::report(OVRevenueTierVariant::MaxInterstitial, 0.5, "interstitial", "primary");
  env.runUntilIdle();
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"Total_Ads_Revenue_001"});
}

TEST_F(OVRevenueTiersTest, KeysAndQueuesOfTheVariants) {
  for (const auto& v : variants()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(OVRevenueTiers::queueLabel(v.variant), v.queueLabel);
    EXPECT_EQ(OVRevenueTiers::totalKey(v.variant), v.totalKey);
    EXPECT_EQ(OVRevenueTiers::lastTierKey(v.variant), v.tierKey);
  }
}

}  // namespace
}  // namespace orvane
