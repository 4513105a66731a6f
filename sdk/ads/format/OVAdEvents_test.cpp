/*
 * Checks the property builders against literal JSON, once with no field set and once with all
 * fields set, so that a missing, extra or swapped key fails. Further tests cover the type of error
 * codes, the scaling of per-format revenue and the event names. The last test sends one event
 * through OVThinkingManager and reads it back from the ThinkingData sandbox.
 */
#include "sdk/ads/format/OVAdEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

// One row of the builder table. The name serves as the trace label, and build holds the static
// builder, which is run once on empty fields and once on given().
struct EventCase {
  std::string name;
  std::function<Json(const OVAdEventFields&)> build;
  Json whenAbsent;
  Json whenGiven;
};

// Sets every field, each to a different value, so that a builder reading the wrong field gives a
// visible mismatch. For example, adSource sent under "w_network" would show "primary" where "Meta"
// is expected.
OVAdEventFields given() {
  OVAdEventFields fields;
  fields.adType = "rewarded_video";
  fields.adUnitId = "unit-1";
  fields.adSource = "primary";
  fields.network = "Meta";
  fields.scene = "SCENE_RV_REVIVE";
  fields.auctionId = "a-1";
  fields.revenue = 0.0123;
  fields.fillTimeMs = 350;
  fields.errorCode = 509;
  fields.errorMsg = "no fill";
  return fields;
}

// Leaves the other fields absent, so a test can look at the error code alone.
OVAdEventFields withErrorCode(Json code) {
  OVAdEventFields fields;
  fields.errorCode = std::move(code);
  return fields;
}

TEST(OVAdEventsTest, EveryEventHasAllItsKeysWithAbsentValuesAsEmptyOrZero) {
  // Clicks and completions share their keys.
  const Json clickAbsent{{"w_ad_scene", ""},
                         {"w_ad_type", ""},
                         {"w_ad_unit_id", ""},
                         {"w_network", ""},
                         {"w_ad_revenue", 0.0}};
  // The revenue stays 0.0123 here, since the click and show builders do not multiply it by 1000 as
  // formatShow() does.
  const Json clickGiven{{"w_ad_scene", "SCENE_RV_REVIVE"},
                        {"w_ad_type", "rewarded_video"},
                        {"w_ad_unit_id", "unit-1"},
                        {"w_network", "Meta"},
                        {"w_ad_revenue", 0.0123}};
  // Covers the eight SDK_ad events. A new key in a builder needs a new entry in both JSON columns
  // of its row, because whole objects are compared.
  const std::vector<EventCase> cases = {
      {OVAdEvents::FillRequest,
       OVAdEvents::fillRequest,
       {{"w_ad_type", ""}, {"w_ad_unit_id", ""}, {"w_ad_source", ""}},
       {{"w_ad_type", "rewarded_video"}, {"w_ad_unit_id", "unit-1"}, {"w_ad_source", "primary"}}},
      {OVAdEvents::FillSuccess,
       OVAdEvents::fillSuccess,
       {{"w_fill_time", 0},
        {"w_ad_type", ""},
        {"w_ad_unit_id", ""},
        {"w_network", ""},
        {"w_ad_source", ""}},
       {{"w_fill_time", 350},
        {"w_ad_type", "rewarded_video"},
        {"w_ad_unit_id", "unit-1"},
        {"w_network", "Meta"},
        {"w_ad_source", "primary"}}},
      {OVAdEvents::FillFail,
       OVAdEvents::fillFail,
       {{"w_fill_time", 0},
        {"w_ad_type", ""},
        {"w_ad_unit_id", ""},
        {"w_error_code", 0},
        {"w_error_msg", ""},
        {"w_ad_source", ""}},
       {{"w_fill_time", 350},
        {"w_ad_type", "rewarded_video"},
        {"w_ad_unit_id", "unit-1"},
        {"w_error_code", 509},
        {"w_error_msg", "no fill"},
        {"w_ad_source", "primary"}}},
      {OVAdEvents::ShowRequest,
       OVAdEvents::showRequest,
       {{"w_ad_scene", ""}, {"w_ad_type", ""}},
       {{"w_ad_scene", "SCENE_RV_REVIVE"}, {"w_ad_type", "rewarded_video"}}},
      {OVAdEvents::ShowSuccess,
       OVAdEvents::showSuccess,
       {{"w_ad_scene", ""},
        {"w_ad_type", ""},
        {"w_ad_unit_id", ""},
        {"w_network", ""},
        {"w_ad_revenue", 0.0},
        {"w_auctionId", ""}},
       {{"w_ad_scene", "SCENE_RV_REVIVE"},
        {"w_ad_type", "rewarded_video"},
        {"w_ad_unit_id", "unit-1"},
        {"w_network", "Meta"},
        {"w_ad_revenue", 0.0123},
        {"w_auctionId", "a-1"}}},
      {OVAdEvents::ShowFail,
       OVAdEvents::showFail,
       {{"w_ad_scene", ""}, {"w_ad_type", ""}, {"w_error_code", 0}, {"w_error_msg", ""}},
       {{"w_ad_scene", "SCENE_RV_REVIVE"},
        {"w_ad_type", "rewarded_video"},
        {"w_error_code", 509},
        {"w_error_msg", "no fill"}}},
      {OVAdEvents::ShowClick, OVAdEvents::showClick, clickAbsent, clickGiven},
      {OVAdEvents::ShowCompleted, OVAdEvents::showCompleted, clickAbsent, clickGiven},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.build(OVAdEventFields{}), c.whenAbsent) << "keys in the vocabulary's order";
    EXPECT_EQ(c.build(given()), c.whenGiven);
  }
}

// Formats send the code either as a number or as decimal text. Converting one into the other would
// change the property's type in the event, so both kinds must come out as they went in.
TEST(OVAdEventsTest, AnErrorCodeKeepsTheKindTheFormatSends) {
  EXPECT_EQ(OVAdEvents::showFail(withErrorCode("4001"))["w_error_code"], Json("4001"));
  EXPECT_EQ(OVAdEvents::fillFail(withErrorCode(-1))["w_error_code"], Json(-1));
}

TEST(OVAdEventsTest, PerFormatShowEventsCarryTheRevenueTimesAThousand) {
  EXPECT_EQ(OVAdEvents::formatShow(std::nullopt, std::nullopt),
            Json({{"w_scene", ""}, {"w_revenue", 0.0}}));
  // JSON doubles are compared exactly, so the expected side repeats the multiplication and rounds
  // the same way as the code.
  EXPECT_EQ(OVAdEvents::formatShow("banner_show", 0.002),
            Json({{"w_scene", "banner_show"}, {"w_revenue", 0.002 * 1000.0}}));
  // A null third argument still selects the overload with the auction id, so the key is present
  // and empty. The two calls above leave the key out altogether.
  EXPECT_EQ(OVAdEvents::formatShow("s", 0.5, std::nullopt),
            Json({{"w_scene", "s"}, {"w_revenue", 500.0}, {"w_auctionId", ""}}));
  EXPECT_EQ(OVAdEvents::formatShow("s", std::nullopt, "a-2"),
            Json({{"w_scene", "s"}, {"w_revenue", 0.0}, {"w_auctionId", "a-2"}}));
}

// The names are spelled out as literals because comparing a constant with itself would not notice
// a rename. Letter case counts too: "AD_RV_Completed" has a capital C, unlike
// "SDK_ad_show_completed". EXPECT_STREQ compares the characters, not the pointers.
TEST(OVAdEventsTest, EventNames) {
  EXPECT_STREQ(OVAdEvents::FillRequest, "SDK_ad_fill_request");
  EXPECT_STREQ(OVAdEvents::ShowCompleted, "SDK_ad_show_completed");
  EXPECT_STREQ(OVAdEvents::RewardedShow, "AD_RV_show");
  EXPECT_STREQ(OVAdEvents::RewardedCompleted, "AD_RV_Completed");
  EXPECT_STREQ(OVAdEvents::InterstitialShow, "AD_Inter_show");
  EXPECT_STREQ(OVAdEvents::BannerShow, "AD_Banner_show");
  EXPECT_STREQ(OVAdEvents::NativeShow, "AD_Native_show");
  EXPECT_STREQ(OVAdEvents::SplashShow, "AD_Splash_show");
}

class OVAdEventsTrackTest : public test::ServicesTest {};

TEST_F(OVAdEventsTrackTest, TrackSendsTheEventThroughThinkingData) {
  // The ThinkingData set-up, the config document and thinkingConfig() all come before the event is
  // tracked.
  integrateThinkingData();
  loadConfig(test::taDocument());
  OVThinkingManager::sharedManager().thinkingConfig();
  OVAdEvents::track(OVAdEvents::FillRequest, OVAdEvents::fillRequest(OVAdEventFields{}));
  const auto events =
      platform::vendors::thinkingdata::ThinkingDataSandbox::eventsNamed("SDK_ad_fill_request");
  // The size is asserted first because events[0] on an empty list would be undefined behaviour.
  // Exactly one entry also shows that track() did not send the event twice.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].properties["w_ad_type"], "");
  EXPECT_EQ(events[0].properties["w_ad_unit_id"], "");
}

}  // namespace
}  // namespace orvane
