/*
 * Drives the facade's interstitial and banner calls and checks who answered and how. A test picks
 * a service with useService, calls the facade, and then compares text lines: answers() for what
 * the delegate heard, or the call list of a fake IronSource banner for what the banner router
 * passed on. In the interstitial lines, "OrvaneSDKPublic -5 facade" marks a refusal by the facade
 * itself, while a line ending in IS or MAX shows that the request reached that service's manager.
 * The level, the strategies and the switches are shared state, so tests set them before the call
 * that depends on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/UserDefaults.h"
#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/scenes/OVBannerStrategyParser.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/FakeSlice.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/BannerTestSupport.h"
#include "testing/support/FacadeAdsTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using LevelPlayAds = platform::vendors::levelplay::LevelPlayAdSandbox;

// Base fixture for the interstitial tests, and through inheritance for the banner tests too.
class OrvaneSDKPublicAdScenesTest : public test::FacadeAdsTest {
 protected:
  // Tests that expect lines ending in IS or MAX call this before their first show.
  void hearManagers() { hearInterstitialManagers(); }
  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
  // test that called it. It confirms that the applied configuration really turned the switch off,
  // so a later refusal can be put down to it.
  static void switchInterstitialsOff() {
    KVSDKStartupConfig config;
    config.sdk_config_inter_time_ctl = "0;30";
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
    ASSERT_TRUE(KVSDKStartupConfigManager::sharedManager().isInterstitialGloballyDisabled());
  }
};

// Works from raw numbers instead of enumerators, so renumbering an enum fails here even if the
// code still compiles. Each table also holds numbers without a scene or position of their own, to
// pin the fallback name.
TEST_F(OrvaneSDKPublicAdScenesTest, SceneNameTables) {
  struct InterCase {
    int64_t number;
    const char* name;
  } inter[] = {{0, "SCENE_INTER_LEVEL_WIN"},   {1, "SCENE_INTER_LEVEL_FAIL"},
               {2, "SCENE_INTER_LEVEL_RETRY"}, {3, "SCENE_INTER_LEVEL_WAIT"},
               {4, "SCENE_INTER_LEVEL_WIN"},   {-1, "SCENE_INTER_LEVEL_WIN"}};
  for (const InterCase& c : inter) {
    EXPECT_EQ(
        OrvaneSDKPublic::stringFromInterstitialScene(static_cast<OVInterstitialScene>(c.number)),
        c.name)
        << c.number;
  }
  // Number 2 lies inside the range but has no scene, so it falls back to the INIT name just as 9
  // does.
  struct BannerCase {
    int64_t number;
    const char* name;
  } banner[] = {{0, "SCENE_BANNER_INIT"},       {1, "SCENE_BANNER_LEVEL_ENTER"},
                {2, "SCENE_BANNER_INIT"},       {3, "SCENE_BANNER_LEVEL_WIN"},
                {4, "SCENE_BANNER_LEVEL_FAIL"}, {5, "SCENE_BANNER_GAME_PAUSE"},
                {6, "SCENE_BANNER_MAIN_MENU"},  {7, "SCENE_BANNER_SHOP"},
                {8, "SCENE_BANNER_SETTINGS"},   {9, "SCENE_BANNER_INIT"}};
  for (const BannerCase& c : banner) {
    EXPECT_EQ(OrvaneSDKPublic::stringFromBannerScene(static_cast<OVBannerScene>(c.number)), c.name)
        << c.number;
  }
  // Bottom is 0 and also the fallback, so 3 and -1 must read the same as 0.
  struct PositionCase {
    int64_t number;
    const char* name;
  } positions[] = {{0, "bottom"}, {1, "top"}, {2, "bottom_top"}, {3, "bottom"}, {-1, "bottom"}};
  for (const PositionCase& c : positions) {
    EXPECT_EQ(OrvaneSDKPublic::bannerPositionToString(static_cast<OVBannerPosition>(c.number)),
              c.name)
        << c.number;
  }
}

// The gate comes before routing, so the -4 lines are the same for both services, and so are the -5
// lines of standard scenes without an interstitial. Only scenes that pass both, such as retry and
// custom ones, show a difference between IS and MAX.
TEST_F(OrvaneSDKPublicAdScenesTest, StandardScenesMapToTheirInterstitialAndLevelScenesPassTheGate) {
  hearManagers();
  // The expected lines for each service, since the manager that answers is part of the line.
  struct Case {
    const char* scene;
    Lines is, max;
  };
  // Until the strategy allows it, the gate refuses the win and fail scenes with -4.
  const std::vector<Case> cases = {
      {"USER_LEVEL_WIN",
       {"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -4 facade"},
       {"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -4 facade"}},
      {"SDK_Level_Lose",
       {"interFail SCENE_INTER_LEVEL_FAIL OrvaneSDKPublic -4 facade"},
       {"interFail SCENE_INTER_LEVEL_FAIL OrvaneSDKPublic -4 facade"}},
      {"SCENE_INTER_LEVEL_FAIL",
       {"interFail SCENE_INTER_LEVEL_FAIL OrvaneSDKPublic -4 facade"},
       {"interFail SCENE_INTER_LEVEL_FAIL OrvaneSDKPublic -4 facade"}},
      {"USER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY IS"},
       {"interFail SCENE_INTER_LEVEL_RETRY MAX"}},
      {"SDK_Level_Retry",
       {"interFail SCENE_INTER_LEVEL_RETRY IS"},
       {"interFail SCENE_INTER_LEVEL_RETRY MAX"}},
      {"SCENE_INTER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY IS"},
       {"interFail SCENE_INTER_LEVEL_RETRY MAX"}},
      {"MY_CUSTOM_SCENE", {"interFail MY_CUSTOM_SCENE IS"}, {"interFail MY_CUSTOM_SCENE MAX"}},
      {"USER_LEVEL_START",
       {"interFail USER_LEVEL_START OrvaneSDKPublic -5 facade"},
       {"interFail USER_LEVEL_START OrvaneSDKPublic -5 facade"}},
      {"SDK_Level_Tips",
       {"interFail SDK_Level_Tips OrvaneSDKPublic -5 facade"},
       {"interFail SDK_Level_Tips OrvaneSDKPublic -5 facade"}},
  };
  for (const char* service : {"IS", "MAX"}) {
    useService(service);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(service) + " " + c.scene);
      facade().showInterstitialForScene(c.scene);
      // Comparing the whole list also rules out a second answer to the same call.
      EXPECT_EQ(answers(), std::string(service) == "IS" ? c.is : c.max);
    }
  }
  // MAX is still the active service after the loop. The recorded lines carry only the error code,
  // so the message is checked separately.
  facade().showInterstitialForScene("SCENE_INTER_LEVEL_WIN");
  // A fatal check, because calling back() on an empty vector is undefined behaviour.
  ASSERT_FALSE(delegate->errors.empty());
  EXPECT_EQ(delegate->errors.back().localizedDescription(), "未满足插屏触发条件");
}

TEST_F(OrvaneSDKPublicAdScenesTest, TheStrategyGateOpensForTheLevelScenesItAllows) {
  hearManagers();
  // The three scenes differ on purpose: win is enabled without conditions, fail has a strategy
  // that refuses at the level set below, and retry has a condition that would refuse it if it were
  // ever asked.
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", Json::object()),
       test::sceneJson("SCENE_INTER_LEVEL_FAIL", {test::strategyJson("fail-1", 0, 10)}),
       test::enabledSceneJson("SCENE_INTER_LEVEL_RETRY", {{"online_time", 30}})});
  // Written under the literal key, so the test also pins the name under which the gate looks up
  // the level.
  platform::UserDefaults::standardUserDefaults().setInteger(4, "OVInterstitialCurrentLevel");
  struct Case {
    const char* scene;
    Lines expected;
  } cases[] = {
      {"USER_LEVEL_WIN", {"interFail SCENE_INTER_LEVEL_WIN MAX"}},
      {"SCENE_INTER_LEVEL_WIN", {"interFail SCENE_INTER_LEVEL_WIN MAX"}},
      {"USER_LEVEL_LOSE", {"interFail SCENE_INTER_LEVEL_FAIL OrvaneSDKPublic -4 facade"}},
      // The retry scene skips the gate, though its strategy would refuse it.
      {"USER_LEVEL_RETRY", {"interFail SCENE_INTER_LEVEL_RETRY MAX"}},
  };
  useService("MAX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    facade().showInterstitialForScene(c.scene);
    EXPECT_EQ(answers(), c.expected);
  }
}

// One case for each reason to refuse, each with its line and message. The case with both
// remove-ads and an empty scene pins the order of the checks: the remove-ads message must win.
TEST_F(OrvaneSDKPublicAdScenesTest, EveryRefusalReachesTheDelegateExactlyOnce) {
  hearManagers();
  struct Case {
    const char* label;
    // Left null when a case needs no switch set, hence the test before it is called.
    std::function<void()> prepare;
    // Without a value no service is configured at all, which gives a different message from a name
    // that is set but unsupported. "Max" belongs to the second kind, because service names are
    // matched with their case.
    std::optional<std::string> service;
    const char* scene;
    Lines expected;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"remove-ads",
       [&] { facade().setRemoveAd(OVRemoveAdTypeInterstitial, true); },
       "MAX",
       "SCENE_INTER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY OrvaneSDKPublic -5 facade"},
       "插屏广告已开启免广告"},
      {"remove-ads before the empty scene",
       [&] { facade().setRemoveAd(OVRemoveAdTypeAll, true); },
       "MAX",
       "",
       {"interFail  OrvaneSDKPublic -5 facade"},
       "插屏广告已开启免广告"},
      {"switched off globally",
       [] { switchInterstitialsOff(); },
       "MAX",
       "SCENE_INTER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY OrvaneSDKPublic -5 facade"},
       "插屏广告已全局关闭"},
      {"empty scene",
       nullptr,
       "MAX",
       "",
       {"interFail  OrvaneSDKPublic -5 facade"},
       "场景值不能为空"},
      {"standard scene without interstitial",
       nullptr,
       "IS",
       "USER_LEVEL_EXIT",
       {"interFail USER_LEVEL_EXIT OrvaneSDKPublic -5 facade"},
       "该标准场景没有插屏: USER_LEVEL_EXIT"},
      {"no service",
       nullptr,
       std::nullopt,
       "SCENE_INTER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY OrvaneSDKPublic -5 facade"},
       "SDK类型配置为空"},
      {"unsupported service",
       nullptr,
       "Max",
       "USER_LEVEL_RETRY",
       {"interFail SCENE_INTER_LEVEL_RETRY OrvaneSDKPublic -5 facade"},
       "不支持的SDK类型: Max"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both switches outlive a case, so they are reset before each one. Otherwise the remove-ads
    // refusal of the first case would answer all the following ones, as it is checked first.
    facade().setRemoveAd(OVRemoveAdTypeAll, false);
    KVSDKStartupConfigManager::sharedManager().applyDefaultSDKStartupConfig();
    if (c.prepare) c.prepare();
    useService(c.service);
    facade().showInterstitialForScene(c.scene);
    EXPECT_EQ(answers(), c.expected);
    // The empty scene and the standard scene without an interstitial share code -5 with the other
    // refusals, so only the message shows which check answered.
    EXPECT_EQ(delegate->errors.back().localizedDescription(), c.message);
  }
}

TEST_F(OrvaneSDKPublicAdScenesTest, TheNumberFormStoresTheLevelAndShowsTheSceneName) {
  hearManagers();
  useService("MAX");
  // Retry skips the gate, so the request reaches MAX whatever level is stored.
  facade().showInterstitialForSceneEnum(OVInterstitialScene::LEVEL_RETRY, root, 12, delegate);
  EXPECT_EQ(
      platform::UserDefaults::standardUserDefaults().integerForKey("OVInterstitialCurrentLevel"),
      12);
  EXPECT_EQ(answers(), Lines{"interFail SCENE_INTER_LEVEL_RETRY MAX"});
  // 9 is no interstitial scene, so it falls back to the win scene, which the gate refuses. Level 3
  // must be stored all the same, since it is written before the gate runs. A null view controller
  // and a null delegate are accepted.
  facade().showInterstitialForSceneEnum(static_cast<OVInterstitialScene>(9), nullptr, 3, nullptr);
  EXPECT_EQ(answers(), Lines{"interFail SCENE_INTER_LEVEL_WIN OrvaneSDKPublic -4 facade"});
  EXPECT_EQ(
      platform::UserDefaults::standardUserDefaults().integerForKey("OVInterstitialCurrentLevel"),
      3);
  facade().showInterAd("SCENE_INTER_LEVEL_RETRY");
  EXPECT_EQ(answers(), Lines{"interFail SCENE_INTER_LEVEL_RETRY MAX"});
}

TEST_F(OrvaneSDKPublicAdScenesTest, PreloadAndReadinessFollowTheService) {
  configureAds(
      {{"InterIds", Json::array({test::adUnit("IS", "in-is"), test::adUnit("MAX", "in-max")})}});
  // Counts the loads of the one MAX unit, so that later steps can show that a preload did or did
  // not reach MAX.
  const auto maxLoads = [] { return test::maxLoads("in-max"); };
  useService("MAX");
  facade().preloadInterstitialForScene(OVInterstitialScene::LEVEL_WAIT);
  // The load finishes in simulated time; readiness is asked only after the clock has moved on.
  env.advance(2s);
  EXPECT_GE(maxLoads(), 1u);
  EXPECT_TRUE(facade().isInterstitialReadyForScene("SCENE_INTER_LEVEL_WIN"));
  EXPECT_FALSE(facade().isInterstitialReadyForScene(""));
  // MAX still has its ad loaded here, so false shows that readiness follows the active service.
  // The lower-case "max" does not count as MAX.
  for (const char* other : {"IS", "max", ""}) {
    SCOPED_TRACE(other);
    useService(std::string(other));
    EXPECT_FALSE(facade().isInterstitialReadyForScene("SCENE_INTER_LEVEL_WIN"));
  }
  // Taken before the unsupported service is set: the preload under "admob" has to leave the count
  // as it was.
  const size_t before = maxLoads();
  useService("admob");
  facade().preloadInterstitialForScene(OVInterstitialScene::LEVEL_WIN);
  env.advance(2s);
  EXPECT_EQ(maxLoads(), before);
  useService("IS");
  // The recorder may already hold loads, so growth is compared and not an absolute number.
  const size_t ironSourceLoads = LevelPlayAds::recorder().count("loadAd");
  facade().preloadInterstitialForScene(OVInterstitialScene::LEVEL_WIN);
  env.advance(2s);
  EXPECT_GT(LevelPlayAds::recorder().count("loadAd"), ironSourceLoads);
  EXPECT_EQ(maxLoads(), before);
  EXPECT_TRUE(logged("预加载插屏: SCENE_INTER_LEVEL_WIN"));
}

// Adds a fake IronSource banner that records the router's calls as lines such as "hide 7", where
// the number is that of the OVBannerScene.
class OrvaneSDKPublicBannerScenesTest : public OrvaneSDKPublicAdScenesTest {
 protected:
  test::FakeSlice<test::RecordingIronSourceBanner> ironSource;
};

TEST_F(OrvaneSDKPublicBannerScenesTest, BannerOperationsGoThroughTheSceneRouter) {
  useService("IS");
  // Makes the fake answer the readiness query with true, so a true result from the facade must
  // have come through the router.
  ironSource->ready = true;
  facade().showBannerAd("SCENE_BANNER_LEVEL_WIN", OVBannerPosition::Top, true);
  facade().showBannerForScene("SCENE_BANNER_SHOP");
  EXPECT_TRUE(facade().isBannerReadyForScene("SCENE_BANNER_SHOP"));
  facade().hideBannerForScene("SCENE_BANNER_SHOP");
  facade().destroyBannerForScene("SCENE_BANNER_SHOP");
  facade().preloadBannerForScene(OVBannerSceneMainMenu);
  facade().showBannerForScene(OVBannerSceneSettings, OVBannerPosition::Top, true, nullptr);
  // A copy, because the recorded list is cleared further down.
  const Lines calls = ironSource->calls;
  // Fatal, since the lines below index the list; seven operations must give seven calls in the
  // same order.
  ASSERT_EQ(calls.size(), 7u) << ::testing::PrintToString(calls);
  // Show lines carry more than the scene number, so only the prefix is compared.
  // SCENE_BANNER_LEVEL_WIN is number 3.
  EXPECT_EQ(calls[0].substr(0, 6), "show 3");
  EXPECT_EQ(calls[1].substr(0, 6), "show 7");
  EXPECT_EQ(calls[2], "ready 7");
  EXPECT_EQ(calls[3], "hide 7");
  EXPECT_EQ(calls[4], "destroy 7");
  EXPECT_EQ(calls[5], "preload 6");
  EXPECT_EQ(calls[6].substr(0, 6), "show 8");

  // Empty scenes end every operation before the router.
  ironSource->calls.clear();
  facade().showBannerAd("", OVBannerPosition::Top, true);
  facade().showBannerForScene("");
  EXPECT_FALSE(facade().isBannerReadyForScene(""));
  facade().hideBannerForScene("");
  facade().destroyBannerForScene("");
  EXPECT_TRUE(ironSource->calls.empty());

  // The remove-ads switch stops the two shows only.
  facade().setRemoveAd(OVRemoveAdTypeBanner, true);
  facade().showBannerAd("SCENE_BANNER_SHOP", OVBannerPosition::Top, true);
  facade().showBannerForScene("SCENE_BANNER_SHOP");
  facade().hideBannerForScene("SCENE_BANNER_SHOP");
  // The list was empty before the switch was set, so a single hide line proves that both shows
  // were stopped and the hide was not.
  EXPECT_EQ(ironSource->calls, Lines{"hide 7"});
}

// The delegate passed in must not replace the one already set, yet the banner itself is still
// shown.
TEST_F(OrvaneSDKPublicBannerScenesTest, APerCallDelegateIsNotTaken) {
  useService("IS");
  auto other = std::make_shared<test::FacadeAdDelegateRecorder>();
  facade().showBannerForScene(OVBannerSceneShop, OVBannerPosition::Bottom, false, other);
  EXPECT_EQ(facade().adDelegate(), delegate) << "the shell stays the one ad delegate";
  EXPECT_TRUE(logged("忽略传入的代理"));
  ASSERT_EQ(ironSource->calls.size(), 1u);
  EXPECT_EQ(ironSource->calls[0].substr(0, 6), "show 7");
}

TEST_F(OrvaneSDKPublicBannerScenesTest, StrategyQueries) {
  OVBannerSceneManager::sharedManager();  // its creation fills the table from the strategies
  // Parsed after the manager exists; in the reverse order its creation would fill the table again
  // over this strategy.
  ASSERT_TRUE(OVBannerStrategyParser::sharedParser().parseBannerStrategy(
      {{"SCENE_BANNER_SHOP", {{"cur_level", 5}}}}));
  EXPECT_EQ(facade().getBannerStrategyForScene("SCENE_BANNER_SHOP"), (Json{{"cur_level", 5}}));
  EXPECT_EQ(facade().getBannerStrategyForScene("SCENE_BANNER_NONE"), Json::object());
  EXPECT_EQ(facade().getBannerStrategyForScene(""), Json::object());
  EXPECT_FALSE(facade().validateBannerConditions(Json::object(), ""));
  // The two levels sit on either side of cur_level 5 and show that the limit itself is allowed.
  struct Case {
    int64_t level;
    bool allowed;
  } cases[] = {{4, false}, {5, true}};
  for (const Case& c : cases) {
    OVBannerSceneManager::sharedManager().updateCurrentLevel(c.level);
    // The argument asks for level 1 only, so it would let level 4 pass if it counted. The false at
    // level 4 therefore shows that the stored strategy decides.
    EXPECT_EQ(facade().validateBannerConditions({{"cur_level", 1}}, "SCENE_BANNER_SHOP"), c.allowed)
        << "the router's level counts, the conditions argument does not; level " << c.level;
  }
  EXPECT_TRUE(logged("Banner条件校验: scene=SCENE_BANNER_SHOP level=5 结果=YES"));
}

}  // namespace
}  // namespace orvane
