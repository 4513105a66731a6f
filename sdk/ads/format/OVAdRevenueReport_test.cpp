/*
 * Checks the revenue reports from both ends: the builders by comparing whole dictionaries, the
 * senders by reading back what the vendor sandboxes recorded. Comparing the whole dictionary means
 * that an extra key fails a test just as a missing one does. The two helpers build inputs in which
 * the optional fields stay unset, so a test spells out just the values it is about. The tests that
 * count recorded events expect the sandboxes to hold nothing from earlier tests.
 */
#include "sdk/ads/format/OVAdRevenueReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

namespace adjust = platform::vendors::adjust;
using platform::vendors::facebook::FacebookSandbox;
using platform::vendors::firebase::FirebaseSandbox;

class OVAdRevenueReportTest : public test::OrvaneTest {};

// Leaves the optional texts unset, which is the input needed to see them arrive as empty strings.
OVImpressionRevenueFields maxImpression(double value) {
  OVImpressionRevenueFields fields;
  fields.adPlatform = "MAX";
  fields.value = value;
  return fields;
}

// Network, unit, placement and partner parameters stay unset, so the resulting record shows what
// Adjust gets from a source and a revenue alone.
OVAdjustAdRevenueFields adRevenue(const char* source, double revenue) {
  OVAdjustAdRevenueFields fields;
  fields.source = source;
  fields.revenue = revenue;
  return fields;
}

TEST_F(OVAdRevenueReportTest, ImpressionParametersWithAbsentTextsAsEmpty) {
  // Positional initialisation follows the field order of the struct; reordering the string fields
  // there would still compile but shift these values to other keys.
  const OVImpressionRevenueFields given{
      "ironSource", "unit-1", "rewarded_video", "Meta", "instance-A", "primary", 0.0123};
  EXPECT_EQ(OVAdRevenueReport::impressionParameters(given), Json({{"ad_platform", "ironSource"},
                                                                  {"ad_unit", "unit-1"},
                                                                  {"ad_format", "rewarded_video"},
                                                                  {"ad_source", "Meta"},
                                                                  {"ad_unit_name", "instance-A"},
                                                                  {"ad_unit_source", "primary"},
                                                                  {"value", 0.0123},
                                                                  {"currency", "USD"}}));
  // With withAdUnit false the "ad_unit" key is missing altogether, while the other unset texts
  // keep their keys with "" as the value.
  EXPECT_EQ(OVAdRevenueReport::impressionParameters(maxImpression(0.5), false),
            Json({{"ad_platform", "MAX"},
                  {"ad_format", ""},
                  {"ad_source", ""},
                  {"ad_unit_name", ""},
                  {"ad_unit_source", ""},
                  {"value", 0.5},
                  {"currency", "USD"}}))
      << "without the unit";
}

TEST_F(OVAdRevenueReportTest, ImpressionRevenueGoesToFirebaseThenFacebookUnderBothNames) {
  // Two different dictionaries are used so that a mix-up between the services would show: "a" has
  // to end up at Firebase and "b" at Facebook.
  OVAdRevenueReport::sendImpressionRevenue(Json{{"a", 1}}, Json{{"b", 2}});
  const auto firebase = FirebaseSandbox::events();
  ASSERT_EQ(firebase.size(), 2u);
  EXPECT_EQ(firebase[0].name, "ad_impression");
  EXPECT_EQ(firebase[1].name, "Ad_Impression_Revenue");
  EXPECT_EQ(firebase[1].parameters, Json({{"a", 1}}));
  const auto facebook = FacebookSandbox::events();
  ASSERT_EQ(facebook.size(), 2u);
  EXPECT_EQ(facebook[0].name, "ad_impression");
  EXPECT_EQ(facebook[1].name, "Ad_Impression_Revenue");
  EXPECT_EQ(facebook[0].parameters, Json({{"b", 2}}));
  // The revenue travels inside the parameters; the event's separate sum value stays unset.
  EXPECT_FALSE(facebook[0].valueToSum.has_value());
}

TEST_F(OVAdRevenueReportTest, ShowEventNameByFormat) {
  // The upper-case and capitalised entries cover the lower-casing, and "rewarded_video" shows that
  // a format need only contain the word. The empty format matches none of them and gives no event
  // name.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"rewarded_video", "ad_reward_show"},
      {"REWARDED", "ad_reward_show"},
      {"interstitial", "ad_inter_show"},
      {"Banner", "ad_banner_show"},
      {"native", std::nullopt},
      {"unknown", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [format, name] : cases) {
    EXPECT_EQ(OVAdRevenueReport::showEventName(format), name) << format;
  }
}

TEST_F(OVAdRevenueReportTest, ShowEventParametersLeaveOutEmptyTextsAndRevenueNotAboveZero) {
  EXPECT_EQ(OVAdRevenueReport::showEventParameters({"scene-1", "u", "n", 0.2, "a"}),
            Json({{"ad_scene", "scene-1"},
                  {"ad_unit_id", "u"},
                  {"ad_network", "n"},
                  {"ad_revenue", 0.2},
                  {"auction_id", "a"}}));
  // The scene is the one key that stays whatever its value. An empty text and an unset one are
  // both left out, which this case and the next check by swapping the two between the unit id and
  // the network; revenue is left out at 0.0 as well as at -1.0.
  EXPECT_EQ(OVAdRevenueReport::showEventParameters({"s", "", std::nullopt, 0.0, ""}),
            Json({{"ad_scene", "s"}}));
  EXPECT_EQ(OVAdRevenueReport::showEventParameters({"s", std::nullopt, "", -1.0, std::nullopt}),
            Json({{"ad_scene", "s"}}));
}

TEST_F(OVAdRevenueReportTest, AdjustAdRevenueOnlyAboveZero) {
  // Zero is the boundary and is itself refused, so an impression without revenue produces no
  // record.
  for (double revenue : {0.0, -0.01}) {
    EXPECT_FALSE(
        OVAdRevenueReport::adjustAdRevenue(adRevenue("ironsource_sdk", revenue)).has_value())
        << revenue;
  }
  // One billionth of a dollar is still accepted: there is no minimum beyond being above zero, and
  // the amount is not rounded.
  const auto smallest = OVAdRevenueReport::adjustAdRevenue(adRevenue("ironsource_sdk", 1e-9));
  ASSERT_TRUE(smallest.has_value());
  // Unset network, unit and placement have no key in the dictionary, but the two parameter maps
  // appear even when empty.
  EXPECT_EQ(smallest->toDictionary(), Json({{"source", "ironsource_sdk"},
                                            {"revenue", 1e-9},
                                            {"currency", "USD"},
                                            {"partnerParameters", Json::object()},
                                            {"callbackParameters", Json::object()}}));
}

TEST_F(OVAdRevenueReportTest, TrackedAdjustAdRevenueCarriesEveryField) {
  adjust::Adjust::initSdk(adjust::AdjustConfig("app-token", adjust::AdjustEnvironment::Sandbox));
  // This refused report comes first on purpose: the size check below then proves that it left no
  // trace in the sandbox.
  EXPECT_FALSE(
      OVAdRevenueReport::trackAdjustAdRevenue(adRevenue(OVAdRevenueReport::MaxAdjustSource, 0.0)));
  // "ad_unit_id" has no value, so it has to be missing from the partner parameters, while its
  // neighbours on both sides still arrive.
  EXPECT_TRUE(OVAdRevenueReport::trackAdjustAdRevenue(
      {OVAdRevenueReport::IronSourceAdjustSource,
       0.0123,
       "Meta",
       "unit-1",
       "level_win",
       {{"ad_format", "unit-1"}, {"ad_unit_id", std::nullopt}, {"auctionId", "a-1"}}}));
  const auto sent = adjust::AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].toDictionary(),
            Json({{"source", "ironsource_sdk"},
                  {"revenue", 0.0123},
                  {"currency", "USD"},
                  {"adRevenueNetwork", "Meta"},
                  {"adRevenueUnit", "unit-1"},
                  {"adRevenuePlacement", "level_win"},
                  {"partnerParameters", {{"ad_format", "unit-1"}, {"auctionId", "a-1"}}},
                  {"callbackParameters", Json::object()}}));
}

TEST_F(OVAdRevenueReportTest, StoredRevenueOfTheLastImpression) {
  // Nothing has been written under this key in the test, so the read falls back to 0.
  EXPECT_DOUBLE_EQ(OVAdRevenueReport::storedRevenue(OVAdRevenueReport::RewardedRevenueKey), 0.0);
  // The key is written out as a literal, so a changed constant would fail here; values already
  // stored on devices are found by this exact name.
  platform::UserDefaults::standardUserDefaults().setDouble(0.25, "Inter_RevenueUSD");
  EXPECT_DOUBLE_EQ(OVAdRevenueReport::storedRevenue(OVAdRevenueReport::InterstitialRevenueKey),
                   0.25);
  EXPECT_STREQ(OVAdRevenueReport::BannerRevenueKey, "Banner_RevenueUSD");
}

}  // namespace
}  // namespace orvane
