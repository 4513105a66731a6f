// The road from a LevelPlay start to the format managers, as the application takes it: the ads
// area registered by name, the facade's delegate handed to every receiver, LevelPlay started.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/ironsource/OVIronsourceManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "testing/support/IronSourceAdTestSupport.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

class OVIronSourceFormatRoadTest : public test::IronSourceAdTest {};

// One unit per format is configured, so exactly two loadAd calls show that the start reached both
// managers.
TEST_F(OVIronSourceFormatRoadTest,
       ALevelPlayStartLoadsBothFormatsAndTheirCallbacksReachTheDelegate) {
  configure({{"IS_AppKey", "is-key"},
             {"RewardIds", Json::array({test::adUnitEntry("rv-1")})},
             {"InterIds", Json::array({test::adUnitEntry("inter-1")})}});
  ads::registerClasses(platform::ClassRegistry::shared());
  // The facade's setAdDelegate: every registered receiver hears of the delegate.
  for (const char* name : {"OVRewardedVideoManager", "OVInterstitialManager"}) {
    // Handed over before the start, because the first loads begin there and their callbacks need
    // the delegate.
    auto receiver = platform::ClassRegistry::instance<OVAdDelegateReceiverByName>(name);
    ASSERT_TRUE(receiver) << name;
    receiver->setDelegate(delegate);
  }
  OVIronsourceManager::shareIronSourceManager().initIronSource();
  // Runs what the start has queued without moving time on, so the loads are issued but complete
  // only with the 100 ms below.
  env.runUntilIdle();
  EXPECT_EQ(Sandbox::recorder().count("loadAd"), 2u) << "wired after the start";
  env.advance(milliseconds(100));
  EXPECT_EQ(delegate->take(),
            (Lines{"interLoad interstitial_default_scene inter-1", "load rv-1 rewarded_video"}));
}

// The app key alone is configured: the native ad needs no unit entry, and its placement is the
// default scene.
TEST_F(OVIronSourceFormatRoadTest, ALevelPlayStartLoadsTheNativeAdOnce) {
  using platform::vendors::levelplay::LevelPlayNativeSandbox;
  configure({{"IS_AppKey", "is-key"}});
  ads::registerClasses(platform::ClassRegistry::shared());
  // Fetching the manager by name must not load anything by itself, which the count of 0 checks.
  // The single load after the start then comes from the start-up's wiring, and a second one would
  // show that it was wired twice.
  auto receiver =
      platform::ClassRegistry::instance<OVAdDelegateReceiverByName>("OVNativeAdManager");
  ASSERT_TRUE(receiver);
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size(), 0u);
  OVIronsourceManager::shareIronSourceManager().initIronSource();
  env.runUntilIdle();
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size(), 1u);
  auto ad = LevelPlayNativeSandbox::latestAd();
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->placementName(), "DEFAULT_NATIVE_SCENE");
}

}  // namespace
}  // namespace orvane
