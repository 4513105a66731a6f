/*
 * Checks the remove-ads switches through the facade from three sides: the answers of isRemoveAd,
 * the table stored under a literal key in the user defaults, and the log. The answers are gathered
 * into a six-character string, one digit per type from 1 to 6, so a single comparison shows both
 * the switch that moved and the ones that must not. Tests that change the store by hand follow it
 * with the facade's creation or loadAdBanStatusFromDisk(), since the table in memory is filled
 * from the store at those points.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/system/UserDefaults.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class OrvaneSDKPublicRemoveAdsTest : public test::OrvaneTest {
 protected:
  bool logged(std::string_view fragment) {
    // Runs the queue first, so that lines logged by queued work are in the log before the search.
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }
  static std::optional<Json> stored() { return defaults().objectForKey("OVAdBanStatusDict"); }
  // The answers for types 1 to 6.
  static std::string answers() {
    std::string out;
    // Type n is digit n, so "101110" reads: 2 and 6 off, the others on.
    for (int64_t type = 1; type <= 6; ++type) out += facade().isRemoveAd(type) ? '1' : '0';
    return out;
  }
};

TEST_F(OrvaneSDKPublicRemoveAdsTest, AllSwitchesTheFiveTypesAndAnswersOnlyWhenAllFiveAreOn) {
  facade().setRemoveAd(OVRemoveAdTypeAll, true);
  EXPECT_EQ(answers(), "111111");
  EXPECT_EQ(stored(), Json({{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}}))
      << "key 6 is never written; the keys are decimal strings, the values booleans";

  // Switching one type off also turns the answer for all (6) off, since that needs the five.
  facade().setRemoveAd(OVRemoveAdTypeBanner, false);
  EXPECT_EQ(answers(), "101110");
  EXPECT_EQ((*stored())["2"], Json(false));

  facade().setRemoveAd(OVRemoveAdTypeAll, false);
  EXPECT_EQ(answers(), "000000");
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, EachTypeHasItsOwnSwitch) {
  struct Case {
    int64_t type;
    const char* expected;  // answers for 1..6 after switching `type` on
  } cases[] = {
      {OVRemoveAdTypeInterstitial, "100000"}, {OVRemoveAdTypeBanner, "010000"},
      {OVRemoveAdTypeSplash, "001000"},       {OVRemoveAdTypeNative, "000100"},
      {OVRemoveAdTypeAudio, "000010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    facade().setRemoveAd(c.type, true);
    EXPECT_EQ(answers(), c.expected);
    EXPECT_EQ((*stored())[std::to_string(c.type)], Json(true));
    // With the stored table gone, loading must leave memory alone; the answers would otherwise
    // fall to all zeros.
    defaults().removeObjectForKey("OVAdBanStatusDict");
    facade().loadAdBanStatusFromDisk();
    EXPECT_EQ(answers(), c.expected) << "nothing stored: the table stays as it is";
    // Both the table in memory and the store are put back for the next case, whose expected string
    // has a single 1.
    facade().setRemoveAd(c.type, false);
    EXPECT_EQ(answers(), "000000");
    defaults().removeObjectForKey("OVAdBanStatusDict");
  }
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, RewardedVideoNeverSwitchesOffAndUnknownTypesChangeNothing) {
  KVLogUtils::enableLog(true);
  facade().setRemoveAd(OVRemoveAdTypeRewardedVideo, true);
  EXPECT_FALSE(stored()) << "type 0 stops before saving";
  EXPECT_FALSE(facade().isRemoveAd(OVRemoveAdTypeRewardedVideo));
  EXPECT_TRUE(logged("激励视频不受免广告影响"));

  facade().setRemoveAd(OVRemoveAdTypeNative, true);
  // Counted just before the call, since the line above has saved too; the unknown type must add
  // exactly one more save.
  const size_t synchronized = platform::UserDefaults::Sandbox::synchronizeCount();
  facade().setRemoveAd(OVRemoveAdTypeUnknown, true);
  EXPECT_EQ(stored(), Json({{"4", true}})) << "-1 stores the unchanged table again";
  EXPECT_EQ(platform::UserDefaults::Sandbox::synchronizeCount(), synchronized + 1);
  EXPECT_FALSE(facade().isRemoveAd(OVRemoveAdTypeUnknown));
  EXPECT_TRUE(logged("未知的广告类型: -1"));

  // 9 is not a listed type, yet it is stored and answered like any other key.
  facade().setRemoveAd(9, true);
  EXPECT_TRUE(facade().isRemoveAd(9));
  EXPECT_EQ((*stored())["9"], Json(true));
  EXPECT_FALSE(facade().isRemoveAd(10)) << "an absent key answers NO";
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, TypeNames) {
  struct Case {
    int64_t type;
    const char* name;
  } cases[] = {{0, "激励视频"}, {1, "插屏广告"}, {2, "Banner广告"}, {3, "开屏广告"},
               {4, "原生广告"}, {5, "音频广告"}, {6, "所有广告"},   {-1, "未知类型"},
               {7, "未知类型"}, {9, "未知类型"}};
  for (const Case& c : cases) EXPECT_EQ(OrvaneSDKPublic::adBanTypeToString(c.type), c.name);
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, TheSwitchesSurviveARestart) {
  facade().setRemoveAd(OVRemoveAdTypeInterstitial, true);
  facade().setRemoveAd(OVRemoveAdTypeSplash, true);
  env.restart();
  EXPECT_EQ(answers(), "101000") << "the facade's creation loads the stored table";
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, AStoredTableIsReadAsItIs) {
  // Values another build may have left: numbers as switches, anything else off.
  defaults().setObject({{"1", 1}, {"2", 0}, {"3", "yes"}, {"4", true}}, "OVAdBanStatusDict");
  // This first use creates the facade, which loads the table just written. Digit by digit: 1 is
  // on, 0 is off, "yes" is off, true is on, 5 is absent and so off, and 6 is off because not all
  // five are on.
  facade();
  EXPECT_EQ(answers(), "100100");
  defaults().setObject(Json::array({true}), "OVAdBanStatusDict");
  facade().loadAdBanStatusFromDisk();
  EXPECT_EQ(answers(), "100100") << "a stored value that is not a dictionary is ignored";
}

TEST_F(OrvaneSDKPublicRemoveAdsTest, LowerAreasAskBanByName) {
  facade::registerClasses(platform::ClassRegistry::shared());
  EXPECT_TRUE(platform::ClassRegistry::shared().responds("OrvaneSDKPublic", "-isRemoveAd:"));
  auto byName = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
  ASSERT_TRUE(byName);
  EXPECT_FALSE(byName->isRemoveAd(2));
  // The object found by name must see a switch set through the facade, so both have to answer from
  // one table.
  facade().setRemoveAd(OVRemoveAdTypeBanner, true);
  EXPECT_TRUE(byName->isRemoveAd(2));
}

}  // namespace
}  // namespace orvane
