/*
 * Drives the facade's ad operations under different active services and checks where each call
 * ends up. The managers and the facade report to one recording delegate, and the sender named in
 * each recorded line shows who answered. Log lines, counted registry methods and recorded vendor
 * calls cover the operations that have no delegate answer. Tests choose the service with
 * useService before each call, and those that need loaded ads configure them and advance the clock
 * first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/ironsource/OVNativeAdManager.h"
#include "sdk/ads/ironsource/OVRewardedVideoManager.h"
#include "sdk/ads/max/OrvaneMAXBannerManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"
#include "testing/support/FacadeAdsTestSupport.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using platform::vendors::levelplay::LevelPlayNativeLoadScript;
using platform::vendors::levelplay::LevelPlayNativeSandbox;

class OrvaneSDKPublicAdsTest : public test::FacadeAdsTest {
 protected:
  // Makes the managers report to the same delegate as the facade, so answers() sees manager
  // failures and facade refusals in one list. Without it, a show that was routed correctly would
  // leave no trace there.
  void hearManagers() {
    OVRewardedVideoManager::shareRewardedVideoManager().setDelegate(delegate);
    OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().setDelegate(delegate);
    hearInterstitialManagers();
  }
};

// One setting of the active service; the label only names it in failure messages, since an unset
// type and an empty one would look alike.
struct Service {
  const char* label;
  std::optional<std::string> type;
};
// Two supported types and four that must be refused. "is" is among them because types match by
// exact case, and an unset type is kept apart from an empty one because they are different inputs
// to the routing.
const Service kServices[] = {{"IS", "IS"},  {"MAX", "MAX"},  {"none", std::nullopt},
                             {"empty", ""}, {"lower", "is"}, {"other", "admob"}};

// No ads are loaded here, so a show that reaches a manager comes back as that manager's own
// failure. That failure is the proof of routing: a line ending in OrvaneMAXRewarded came from the
// MAX manager, one with "-5 facade" from the facade itself.
TEST_F(OrvaneSDKPublicAdsTest, ShowsGoToTheActiveServiceAndEveryRefusalIsAnswered) {
  hearManagers();
  struct Case {
    const char* operation;
    std::function<void()> call;
    // Expected lines when the type is "IS", when it is "MAX", and for the other four settings.
    Lines is, max, refused;
  };
  // The default-scene row expects "rewarded_video_show" in all three columns, as the facade fills
  // it in before routing. The interstitial row differs by service: its refusals use the IronSource
  // default scene for anything but "MAX".
  const std::vector<Case> cases = {
      {"rewarded",
       [&] { facade().showRewardedVideo("rewarded_video", root, "SCENE_RV"); },
       {"rvFail SCENE_RV OVRewardedVideoManager"},
       {"rvFail SCENE_RV OrvaneMAXRewarded"},
       {"rvFail SCENE_RV OrvaneSDKPublic -5 facade"}},
      {"rewarded, default scene",
       [&] { facade().showRewardedVideo("rewarded_video", root, ""); },
       {"rvFail rewarded_video_show OVRewardedVideoManager"},
       {"rvFail rewarded_video_show OrvaneMAXRewarded"},
       {"rvFail rewarded_video_show OrvaneSDKPublic -5 facade"}},
      {"rewarded, class form",
       [] { OrvaneSDKPublic::showRewardedVideoForScene("SCENE_RV"); },
       {"rvFail SCENE_RV OVRewardedVideoManager"},
       {"rvFail SCENE_RV OrvaneMAXRewarded"},
       {"rvFail SCENE_RV OrvaneSDKPublic -5 facade"}},
      {"interstitial",
       [&] { facade().showInterstitial("interstitial", root); },
       {"interFail interstitial_default_scene IS"},
       {"interFail SCENE_INTER_LEVEL_WIN MAX"},
       {"interFail interstitial_default_scene OrvaneSDKPublic -5 facade"}},
  };
  for (const Case& c : cases) {
    for (const Service& service : kServices) {
      SCOPED_TRACE(std::string(c.operation) + " / " + service.label);
      useService(service.type);
      c.call();
      const std::string type = service.type.value_or("");
      // Each comparison expects one line although the loop makes many calls, so answers() must
      // hand over only what arrived since it was last asked.
      EXPECT_EQ(answers(), type == "IS" ? c.is : type == "MAX" ? c.max : c.refused);
    }
  }
}

TEST_F(OrvaneSDKPublicAdsTest, ArgumentRefusalsComeBeforeTheServiceAndAreAnswered) {
  // A working service is active on purpose. If a bad argument slipped through, the answer would
  // carry the MAX manager's name instead of the facade's.
  useService("MAX");
  hearManagers();
  // The class form without a scene expects two spaces after rvFail: the empty scene is reported as
  // it is, not replaced by the default.
  struct Case {
    const char* label;
    std::function<void()> call;
    Lines expected;
  } cases[] = {
      {"rewarded, no placement",
       [&] { facade().showRewardedVideo("", root, "SCENE_RV"); },
       {"rvFail SCENE_RV OrvaneSDKPublic -5 facade"}},
      {"rewarded, no controller",
       [&] { facade().showRewardedVideo("rewarded_video", nullptr, "SCENE_RV"); },
       {"rvFail SCENE_RV OrvaneSDKPublic -5 facade"}},
      {"rewarded, class form, no scene",
       [] { OrvaneSDKPublic::showRewardedVideoForScene(""); },
       {"rvFail  OrvaneSDKPublic -5 facade"}},
      {"interstitial, no placement",
       [&] { facade().showInterstitial("", root); },
       {"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -5 facade"}},
      {"interstitial, no controller",
       [&] { facade().showInterstitial("interstitial", nullptr); },
       {"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -5 facade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.call();
    EXPECT_EQ(answers(), c.expected);
  }
  // The refusal's error names the reason.
  facade().showRewardedVideo("", root, "SCENE_RV");
  // Stops the test here if nothing was recorded, as back() on an empty vector is undefined.
  ASSERT_FALSE(delegate->errors.empty());
  EXPECT_EQ(delegate->errors.back().localizedDescription(), "广告位ID不能为空");
  // The lines compared above show the same code -5 for each refusal, so the description is what
  // separates an empty placement, an unsupported type and an unset one.
  useService("admob");
  OrvaneSDKPublic::showRewardedVideoForScene("SCENE_RV");
  EXPECT_EQ(delegate->errors.back().localizedDescription(), "不支持的SDK类型: admob");
  useService(std::nullopt);
  OrvaneSDKPublic::showRewardedVideoForScene("SCENE_RV");
  EXPECT_EQ(delegate->errors.back().localizedDescription(), "SDK类型配置为空");
}

TEST_F(OrvaneSDKPublicAdsTest, RemoveAdsComesFirstAndNeverTouchesRewardedVideo) {
  useService("MAX");
  hearManagers();
  facade().setRemoveAd(OVRemoveAdTypeAll, true);
  // Breaks three rules at once: ads removed, empty placement, no controller. The single answer and
  // its text then show which check ran first.
  facade().showInterstitial("", nullptr);
  EXPECT_EQ(answers(), Lines{"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -5 facade"});
  EXPECT_EQ(delegate->errors.back().localizedDescription(), "插屏广告已开启免广告");
  // The double colon is right: the first ends the selector, the second is the separator in the log
  // format.
  EXPECT_FALSE(logged("showInterstitial:viewController:: 广告位ID不能为空"))
      << "the switch is checked before the arguments";

  // Rewarded video has no remove-ads check, so even with all types removed the answer comes from
  // the MAX manager.
  facade().showRewardedVideo("rewarded_video", root, "SCENE_RV");
  EXPECT_EQ(answers(), Lines{"rvFail SCENE_RV OrvaneMAXRewarded"}) << "rewarded video still shows";
  OrvaneSDKPublic::showRewardedVideoForScene("SCENE_RV");
  EXPECT_EQ(answers(), Lines{"rvFail SCENE_RV OrvaneMAXRewarded"});

  // Counts calls that reach the splash class. With no such class the registry call would be
  // skipped anyway and a count of zero would say nothing about the remove-ads check.
  test::CountedMethod splash("OrvaneMAXSplashManager", "showSplash");
  facade().showSplash("splash", root);
  facade().showBanner("banner", std::make_shared<platform::ui::View>(), OVBannerPosition::Bottom);
  facade().showNativeAd("native", std::make_shared<platform::ui::View>(), nullptr);
  // Lets queued work run first, so the checks below can't pass merely because a show had not
  // started yet.
  env.runUntilIdle();
  EXPECT_EQ(splash.calls(), 0);
  EXPECT_FALSE(logged("[MAX Banner]"));
  // A native load on MAX begins by creating a loader, so none recorded means the load was never
  // asked for.
  EXPECT_EQ(
      platform::vendors::max::MaxSandbox::recorder().callsNamed("createNativeAdLoader").size(), 0u);
}

TEST_F(OrvaneSDKPublicAdsTest, ReadinessAsksOnlyWhereThePartSays) {
  configureAds(
      {{"RewardIds", Json::array({test::adUnit("IS", "rv-is"), test::adUnit("MAX", "rv-max")})},
       {"InterIds", Json::array({test::adUnit("IS", "in-is"), test::adUnit("MAX", "in-max")})}});
  // Setting the delegates starts the MAX loads and the clock is then moved on for them to finish.
  // The IronSource managers are not started, which is why the class form expects false for "IS" in
  // the table below.
  OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().setRewardedVideoDelegate();
  OrvaneMAXInterstitialManager::sharedInterstitialManager().setInterstitialDelegate();
  env.advance(2s);
  // Asserted up front, because the false answers for other services mean something only while MAX
  // ads really are ready.
  ASSERT_TRUE(OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().isLoadRewardedVideo());
  ASSERT_TRUE(OrvaneMAXInterstitialManager::sharedInterstitialManager().isLoadInterstitial());

  // Splash expects false for both services since the facade gives a fixed answer; banner and
  // native do because nothing was loaded for them.
  struct Case {
    const char* label;
    std::function<bool()> ask;
    bool is, max;
  } cases[] = {
      {"rewarded", [&] { return facade().isRewardedVideoReady("rewarded_video"); }, false, true},
      {"rewarded, class form",
       [] { return OrvaneSDKPublic::isRewardedVideoReadyForScene("SCENE_RV"); }, false, true},
      {"interstitial", [&] { return facade().isInterstitialReady("interstitial"); }, false, true},
      {"splash", [&] { return facade().isSplashReady("splash"); }, false, false},
      {"banner", [&] { return facade().isBannerReady("banner"); }, false, false},
      {"native", [&] { return facade().isNativeAdReady("native"); }, false, false},
  };
  for (const Case& c : cases) {
    for (const Service& service : kServices) {
      SCOPED_TRACE(std::string(c.label) + " / " + service.label);
      useService(service.type);
      const std::string type = service.type.value_or("");
      // The type picks the column; the four unsupported or unset settings fall to the last part,
      // which is false whatever the column says.
      EXPECT_EQ(c.ask(), type == "IS" ? c.is : type == "MAX" && c.max);
    }
  }
  // MAX still holds loaded ads here, so these false answers come from the empty argument and not
  // from a missing ad.
  useService("MAX");
  EXPECT_FALSE(facade().isRewardedVideoReady("")) << "an empty placement is refused";
  EXPECT_FALSE(OrvaneSDKPublic::isRewardedVideoReadyForScene(""));
  EXPECT_FALSE(facade().isInterstitialReady(""));
  EXPECT_TRUE(facade().getNativeAdData("native").is_null());
  EXPECT_TRUE(facade().getNativeAdData("").is_null());
  useService("IS");
  EXPECT_TRUE(facade().getNativeAdData("native").is_null());
}

TEST_F(OrvaneSDKPublicAdsTest, TheClassReadinessFormAsksTheIronSourceManager) {
  configureAds({{"RewardIds", Json::array({test::adUnit("IS", "rv-is")})}});
  // Starts the IronSource load; after one second on the clock the manager itself reports ready,
  // which the assertion confirms before the facade is asked.
  OVRewardedVideoManager::shareRewardedVideoManager().irDelegate();
  env.advance(1s);
  ASSERT_TRUE(
      OVRewardedVideoManager::shareRewardedVideoManager().isRewardedVideoReadyForScene("SCENE_RV"));
  useService("IS");
  EXPECT_TRUE(OrvaneSDKPublic::isRewardedVideoReadyForScene("SCENE_RV"));
  // Same service, same loaded video, opposite answer: placementReadiness returns false for
  // IronSource without consulting the manager.
  EXPECT_FALSE(facade().isRewardedVideoReady("rewarded_video")) << "the instance form never asks";
}

TEST_F(OrvaneSDKPublicAdsTest, SplashAndBannersByPlacement) {
  // Both registered methods write to this one list, so it holds the order of the calls as well as
  // their arguments.
  std::vector<Json> disableArguments;
  platform::ClassRegistry::shared().registerClass(
      "OrvaneMAXSplashManager",
      {{"-showSplash",
        [&](const std::vector<Json>&) {
          disableArguments.push_back("show");
          return Json(nullptr);
        }},
       {"-setSplashAdDisable:", [&](const std::vector<Json>& args) {
          // Stores the argument itself, so the expected true shows that the flag travelled through
          // the registry call. A call without arguments would appear as null and fail the
          // comparison.
          disableArguments.push_back(args.empty() ? Json(nullptr) : args[0]);
          return Json(nullptr);
        }}});
  // Stands for the IronSource banner class, which the facade reaches by name only.
  test::CountedMethod showBanner("OVBannerManager", "showBanner");
  auto container = std::make_shared<platform::ui::View>();
  for (const Service& service : kServices) {
    SCOPED_TRACE(service.label);
    disableArguments.clear();
    useService(service.type);
    facade().showSplash("splash", root);
    facade().setSplashAdDisable(true);
    const std::string type = service.type.value_or("");
    // For "MAX" the list is "show" and then true; for the other five settings it stays empty, as
    // IronSource only logs and the rest are not routed.
    const std::vector<Json> expected =
        type == "MAX" ? std::vector<Json>{"show", true} : std::vector<Json>{};
    EXPECT_EQ(disableArguments, expected);
  }
  useService("MAX");
  // Emptied after switching to MAX, where a valid call would add an entry, so an empty list
  // afterwards is down to the two bad arguments.
  disableArguments.clear();
  facade().showSplash("", root);
  facade().showSplash("splash", nullptr);
  EXPECT_TRUE(disableArguments.empty()) << "an empty placement or no controller shows nothing";
  useService("IS");
  facade().showSplash("splash", root);
  EXPECT_TRUE(logged("IronSource 不支持开屏广告"));
  facade().setSplashAdDisable(true);
  EXPECT_TRUE(logged("IronSource 不支持开屏设置"));
  EXPECT_TRUE(disableArguments.empty());

  useService("IS");
  facade().showBanner("banner", container, OVBannerPosition::Top);
  facade().showBanner("", container, OVBannerPosition::Top);
  facade().showBanner("banner", nullptr, OVBannerPosition::Top);
  // Three calls, of which the last two lack a placement or a container, so one gets through.
  EXPECT_EQ(showBanner.calls(), 1);
  useService("MAX");
  facade().showBanner("banner", container, OVBannerPosition::Top);
  // Still one: under MAX the banner goes to its own manager, seen by its log line, and not to the
  // IronSource class.
  EXPECT_EQ(showBanner.calls(), 1);
  EXPECT_TRUE(logged("[MAX Banner]"));
  facade().hideBanner("banner");
  // The flag on the MAX manager is the visible effect of hideBanner having reached it.
  EXPECT_TRUE(OrvaneMAXBannerManager::sharedBannerManager().isUserClosed());
}

// Registers no class before calling, so each operation takes the early return in callManager.
// Every message joins class name and selector, which also pins the exact names the facade looks
// up.
TEST_F(OrvaneSDKPublicAdsTest, MissingSplashAndBannerClassesAreALoggedNoOp) {
  useService("MAX");
  facade().showSplash("splash", root);
  // Passing false as well as showing covers the selector with an argument, whose trailing colon
  // has to appear in the logged name.
  facade().setSplashAdDisable(false);
  useService("IS");
  facade().showBanner("banner", std::make_shared<platform::ui::View>(), OVBannerPosition::Bottom);
  facade().hideBanner("banner");
  EXPECT_TRUE(logged("未找到OrvaneMAXSplashManager -showSplash，跳过"));
  EXPECT_TRUE(logged("未找到OrvaneMAXSplashManager -setSplashAdDisable:，跳过"));
  EXPECT_TRUE(logged("未找到OVBannerManager -showBanner，跳过"));
  EXPECT_TRUE(logged("未找到OVBannerManager -hideBanner，跳过"));
}

}  // namespace
}  // namespace orvane
