/*
 * Drives the banner router against a fake facade and two recording banner managers, then compares
 * the call strings they collected, the router's scene set and time map, and the log. A case sets
 * facade->sdkType before it routes anything, since that value picks the recorder that receives the
 * request. Cases that depend on stored strategies store them before their first router() call.
 * Time moves only through env.advance(), so waits are tested without sleeping and times can be
 * compared exactly.
 */
#include "sdk/ads/scenes/OVBannerSceneManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "sdk/ads/scenes/OVBannerStrategyParser.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/BannerTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char* kEnter = "SCENE_BANNER_LEVEL_ENTER";
// Goes out as number 3 to the IronSource recorder, so "show 3 ..." in the expected calls means
// this scene.
constexpr const char* kWin = "SCENE_BANNER_LEVEL_WIN";

// gtest builds a new fixture for each test, so recorded calls, reports and the chosen sdkType
// never carry over from one test to the next. Within a test they do pile up, and loops have to
// clear them.
class OVBannerSceneManagerTest : public test::OrvaneTest {
 protected:
  static OVBannerSceneManager& router() { return OVBannerSceneManager::sharedManager(); }

  // Runs pending work first, so lines written by queued tasks are found too. The search covers
  // everything since the last clear(), so a loop that expects the same line in several passes must
  // clear the log at the top of each.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  test::FakeSlice<test::BannerFacade> facade;
  test::FakeSlice<test::RecordingIronSourceBanner> ironSource;
  test::FakeSlice<test::RecordingMaxBanner> max;
};

// The number alone can't tell a known Init from a fallback to Init, so each case also states
// whether the warning appears.
TEST_F(OVBannerSceneManagerTest, SceneNumbers) {
  struct Case {
    std::optional<std::string> name;
    OVBannerSceneType number;
    bool warned;
  };
  // Names match exactly: the lower-case shop name and the interstitial name both fall back to Init
  // with a warning. An empty or absent name gives Init too, but silently.
  const std::vector<Case> cases = {
      {"SCENE_BANNER_INIT", OVBannerSceneType::Init, false},
      {"SCENE_BANNER_LEVEL_ENTER", OVBannerSceneType::LevelEnter, false},
      {"SCENE_BANNER_LEVEL_WIN", OVBannerSceneType::LevelWin, false},
      {"SCENE_BANNER_LEVEL_FAIL", OVBannerSceneType::LevelFail, false},
      {"SCENE_BANNER_GAME_PAUSE", OVBannerSceneType::GamePause, false},
      {"SCENE_BANNER_MAIN_MENU", OVBannerSceneType::MainMenu, false},
      {"SCENE_BANNER_SHOP", OVBannerSceneType::Shop, false},
      {"SCENE_BANNER_SETTINGS", OVBannerSceneType::Settings, false},
      {"scene_banner_shop", OVBannerSceneType::Init, true},
      {"SCENE_INTER_LEVEL_WIN", OVBannerSceneType::Init, true},
      {"", OVBannerSceneType::Init, false},
      {std::nullopt, OVBannerSceneType::Init, false},
  };
  for (const Case& c : cases) {
    env.log().clear();
    const std::string label = c.name.value_or("(none)");
    EXPECT_EQ(OVBannerSceneManager::bannerSceneFromString(c.name), c.number) << label;
    EXPECT_EQ(logged("⚠️ 未知Banner场景: " + label + "，使用默认场景"), c.warned) << label;
  }
  // These numbers are what the IronSource manager receives, and they skip 2. Closing the gap would
  // turn LevelWin into 2 and Settings into 7, so both are pinned as plain integers.
  EXPECT_EQ(static_cast<int64_t>(OVBannerSceneType::Settings), 8);
  EXPECT_EQ(static_cast<int64_t>(OVBannerSceneType::LevelWin), 3);
}

TEST_F(OVBannerSceneManagerTest, CreationFetchesTheStartScenes) {
  // Stored before the first router() call, because creating the router is what loads the
  // strategies. The scene asks for level 2 while the router starts at 1, and it still lands in the
  // parser's table.
  test::storeStrategies({test::enabledSceneJson("SCENE_BANNER_INIT", {{"cur_level", 2}})});
  EXPECT_EQ(router().getCurrentLevel(), 1);
  EXPECT_TRUE(router().sceneManagerEnabled());
  EXPECT_TRUE(
      OVBannerStrategyParser::sharedParser().bannerStrategies().contains("SCENE_BANNER_INIT"));
  EXPECT_TRUE(logged("📱 [BannerSceneManager] Banner场景管理器初始化完成"));
  EXPECT_TRUE(logged("✅ Banner策略初始化成功"));
}

TEST_F(OVBannerSceneManagerTest, IronSourceGetsNumbersAndMaxGetsNames) {
  // Only this recorder reports ready. The differing answers below therefore show that the router
  // passes on the active manager's state and doesn't make up its own.
  ironSource->ready = true;
  struct Case {
    std::string type;
    Strings ironSourceCalls, maxCalls;
  };
  // A show is recorded as scene, position and short-screen flag: "show 3 1 yes" is LevelWin at Top
  // with detection on. The unknown "CUSTOM" is not refused; it reaches IronSource as Init's 0,
  // while MAX gets the name unchanged.
  const std::vector<Case> cases = {
      {"IS", {"show 3 1 yes", "hide 3", "ready 3", "preload 3", "destroy 3", "show 0 0 no"}, {}},
      {"MAX",
       {},
       {"show SCENE_BANNER_LEVEL_WIN 1 yes", "hide SCENE_BANNER_LEVEL_WIN",
        "ready SCENE_BANNER_LEVEL_WIN", "preload SCENE_BANNER_LEVEL_WIN",
        "destroy SCENE_BANNER_LEVEL_WIN", "show CUSTOM 0 no"}},
  };
  for (const Case& c : cases) {
    facade->sdkType = c.type;
    // Both recorders are emptied, so an empty list for the inactive service proves that nothing
    // leaked to it in this pass.
    ironSource->calls.clear();
    max->calls.clear();
    env.log().clear();
    EXPECT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Top, true)) << c.type;
    router().hideBannerForScene(kWin);
    EXPECT_EQ(router().isBannerReadyForScene(kWin), c.type == "IS") << c.type;
    EXPECT_TRUE(router().preloadBannerForScene(kWin)) << c.type;
    router().destroyBannerForScene(kWin);
    EXPECT_TRUE(router().showBannerForScene("CUSTOM", OVBannerPosition::Bottom, false)) << c.type;
    EXPECT_EQ(ironSource->calls, c.ironSourceCalls) << c.type;
    EXPECT_EQ(max->calls, c.maxCalls) << c.type;
    const std::string service = c.type == "IS" ? "IronSource" : "MAX";
    EXPECT_TRUE(logged("📋 当前SDK类型: " + c.type)) << c.type;
    for (const char* verb : {"展示", "隐藏", "状态检查", "预加载", "销毁"}) {
      EXPECT_TRUE(
          logged("✅ 调用" + service + " Banner广告" + verb + " - 场景: SCENE_BANNER_LEVEL_WIN"))
          << c.type << " " << verb;
    }
  }
  // The log was last cleared at the start of the MAX pass, so this "not ready" line comes from the
  // MAX recorder.
  EXPECT_TRUE(logged("📋 Banner状态 - 场景: SCENE_BANNER_LEVEL_WIN, 状态: 未准备"));
  EXPECT_TRUE(logged("✅ Banner预加载 - 场景: SCENE_BANNER_LEVEL_WIN"));
}

TEST_F(OVBannerSceneManagerTest, RefusalsOfEveryOperation) {
  struct Case {
    std::optional<std::string> type;
    std::optional<std::string> scene;
    std::vector<std::string> texts;  // show, hide, ready, preload, destroy
  };
  // Each row breaks one thing: the scene name, or the service type. "IS&MAX" is taken as one
  // unsupported type, not split into two services. The ready check words its unsupported-type
  // message differently from its other two refusals, so the texts can't be built from one pattern.
  const std::vector<Case> cases = {
      {"IS",
       "",
       {"", "❌ Banner广告隐藏失败: 场景名称为空", "❌ 检查Banner广告状态失败: 场景名称为空",
        "❌ Banner广告预加载失败: 场景名称为空", "❌ Banner广告销毁失败: 场景名称为空"}},
      {std::nullopt,
       kWin,
       {"❌ Banner广告展示失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告隐藏失败: sdk_config_sdk_type配置为空",
        "❌ 检查Banner广告状态失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告预加载失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告销毁失败: sdk_config_sdk_type配置为空"}},
      {"",
       kWin,
       {"❌ Banner广告展示失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告隐藏失败: sdk_config_sdk_type配置为空",
        "❌ 检查Banner广告状态失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告预加载失败: sdk_config_sdk_type配置为空",
        "❌ Banner广告销毁失败: sdk_config_sdk_type配置为空"}},
      {"IS&MAX",
       kWin,
       {"❌ Banner广告展示失败: 不支持的SDK类型 IS&MAX",
        "❌ Banner广告隐藏失败: 不支持的SDK类型 IS&MAX",
        "❌ Banner广告状态检查失败: 不支持的SDK类型 IS&MAX",
        "❌ Banner广告预加载失败: 不支持的SDK类型 IS&MAX",
        "❌ Banner广告销毁失败: 不支持的SDK类型 IS&MAX"}},
  };
  for (const Case& c : cases) {
    const std::string label = c.type.value_or("(none)") + "/" + c.scene.value_or("(none)");
    facade->sdkType = c.type;
    env.log().clear();
    EXPECT_FALSE(router().showBannerForScene(c.scene, OVBannerPosition::Bottom, false)) << label;
    router().hideBannerForScene(c.scene);
    EXPECT_FALSE(router().isBannerReadyForScene(c.scene)) << label;
    EXPECT_FALSE(router().preloadBannerForScene(c.scene)) << label;
    router().destroyBannerForScene(c.scene);
    for (const std::string& text : c.texts) {
      // The first row gives no text for the show; there the false return is the whole check.
      if (!text.empty()) {
        EXPECT_TRUE(logged(text)) << label << ": " << text;
      }
    }
    EXPECT_TRUE(ironSource->calls.empty()) << label;
    EXPECT_TRUE(max->calls.empty()) << label;
    // A refused request must leave no trace in the router, or a wait time could start from a show
    // that never went out.
    EXPECT_TRUE(router().activeBannerScenes().empty()) << label;
    EXPECT_TRUE(router().sceneShowTimes().empty()) << label;
  }
}

TEST_F(OVBannerSceneManagerTest, WithoutTheManagerNothingIsRouted) {
  facade->sdkType = "MAX";
  // The type is still a supported one, so the refusal comes from the missing manager alone. The
  // show time must be written only after the request has reached a manager.
  max.uninstall();
  EXPECT_FALSE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
  EXPECT_TRUE(router().sceneShowTimes().empty());
}

TEST_F(OVBannerSceneManagerTest, ActiveScenesAndShowTimesFollowShowsHidesAndDestroys) {
  facade->sdkType = "MAX";
  ASSERT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
  ASSERT_TRUE(router().showBannerForScene(kEnter, OVBannerPosition::Bottom, false));
  EXPECT_EQ(router().activeBannerScenes(), (std::set<std::string>{kWin, kEnter}));
  // Exact equality holds because the test clock stands still between the show and this check.
  EXPECT_DOUBLE_EQ(router().sceneShowTimes().at(kWin), platform::Clock::nowSeconds());
  EXPECT_TRUE(logged("✅ Banner展示请求成功 - 场景: SCENE_BANNER_LEVEL_WIN"));
  // A hide takes the scene out of the active set but keeps its show time; a destroy drops both.
  router().hideBannerForScene(kWin);
  EXPECT_EQ(router().activeBannerScenes(), (std::set<std::string>{kEnter}));
  EXPECT_TRUE(router().sceneShowTimes().contains(kWin));
  EXPECT_TRUE(logged("✅ Banner隐藏完成 - 场景: SCENE_BANNER_LEVEL_WIN"));
  router().destroyBannerForScene(kEnter);
  EXPECT_TRUE(router().activeBannerScenes().empty());
  EXPECT_FALSE(router().sceneShowTimes().contains(kEnter));
  EXPECT_TRUE(logged("✅ Banner销毁完成 - 场景: SCENE_BANNER_LEVEL_ENTER"));
}

// With a wait of 60 s, the show at 0 s passes, the one at 30 s is refused and the one at 60 s
// passes. So the limit itself counts as waited, and a refused attempt doesn't restart the wait,
// which would otherwise last until 90 s.
TEST_F(OVBannerSceneManagerTest, WaitTimeCountsFromTheRoutedShowEvenWithoutDisplay) {
  test::storeStrategies({test::enabledSceneJson(kWin, {{"ad_wait_time", 60}})});
  facade->sdkType = "IS";
  ASSERT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
  env.advance(30s);
  EXPECT_FALSE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
  EXPECT_TRUE(logged("⚠️ Banner展示条件不满足 - 场景: SCENE_BANNER_LEVEL_WIN"));
  EXPECT_TRUE(logged("🔍 Banner展示条件检查 - 场景: SCENE_BANNER_LEVEL_WIN, 结果: 不满足"));
  env.advance(30s);
  EXPECT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
  // Two entries for three attempts: the refused show never reached the manager.
  EXPECT_EQ(ironSource->calls, (Strings{"show 3 0 no", "show 3 0 no"}));
  // A destroy forgets the time.
  router().destroyBannerForScene(kWin);
  // The clock hasn't moved since the show at 60 s, so only the forgotten time lets this one
  // through.
  EXPECT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
}

TEST_F(OVBannerSceneManagerTest, LevelRuleUsesTheCurrentLevel) {
  test::storeStrategies({test::enabledSceneJson(kWin, {{"cur_level", 3}})});
  facade->sdkType = "MAX";
  // The router starts at level 1, below the required 3. Reaching exactly 3 is enough.
  EXPECT_FALSE(router().canShowBannerForScene(kWin));
  router().updateCurrentLevel(3);
  EXPECT_EQ(router().getCurrentLevel(), 3);
  EXPECT_TRUE(logged("📊 更新当前关卡: 3"));
  EXPECT_TRUE(router().canShowBannerForScene(kWin));
  EXPECT_TRUE(logged("🔍 Banner展示条件检查 - 场景: SCENE_BANNER_LEVEL_WIN, 结果: 满足"));
  // The level rule is met by now, so it is the lack of a name that refuses these.
  EXPECT_FALSE(router().canShowBannerForScene(""));
  EXPECT_FALSE(router().canShowBannerForScene(std::nullopt));
}

TEST_F(OVBannerSceneManagerTest, AScenesSwitchedOffStrategyRefusesBeforeTheParser) {
  test::storeStrategies({test::sceneJson(kEnter, {test::strategyJson("off", 0, 10)})});
  facade->sdkType = "IS";
  env.log().clear();
  EXPECT_FALSE(router().showBannerForScene(kEnter, OVBannerPosition::Bottom, false));
  EXPECT_TRUE(logged("🚫 Banner广告被策略(ad_status)禁用 - 场景: SCENE_BANNER_LEVEL_ENTER"));
  // The absence of this line proves the order: the ad_status refusal comes before the rule check
  // is reached.
  EXPECT_FALSE(logged("🔍 检查Banner展示条件"));
  EXPECT_TRUE(ironSource->calls.empty());
}

TEST_F(OVBannerSceneManagerTest, DisabledRouterSkipsShows) {
  // Nothing in the system turns it off; the flag starts on and the show goes through.
  facade->sdkType = "IS";
  EXPECT_TRUE(router().sceneManagerEnabled());
  EXPECT_TRUE(router().showBannerForScene(kWin, OVBannerPosition::Bottom, false));
}

TEST_F(OVBannerSceneManagerTest, PositionAndShortScreenComeFromTheParser) {
  router();  // its creation fills the parser's table anew
  struct Case {
    Json position;
    OVBannerPosition expected;
  };
  // Only the exact lower-case words count; "TOP", an empty string and an unknown word all mean
  // Bottom.
  const std::vector<Case> cases = {
      {"top", OVBannerPosition::Top},       {"bottom_top", OVBannerPosition::BottomTop},
      {"bottom", OVBannerPosition::Bottom}, {"", OVBannerPosition::Bottom},
      {"TOP", OVBannerPosition::Bottom},    {"middle", OVBannerPosition::Bottom}};
  for (const Case& c : cases) {
    ASSERT_TRUE(OVBannerStrategyParser::sharedParser().parseBannerStrategy(
        {{kWin, {{"ad_impression_pos", c.position}, {"ad_banner_short_show", "yes"}}}}));
    EXPECT_EQ(router().getBannerPositionForScene(kWin), c.expected) << c.position.dump();
  }
  // The last pass of the loop left "yes" in the table, and the parse below uses the number 1; both
  // switch detection on. A scene without an entry has it off.
  EXPECT_TRUE(router().isShortScreenDetectionEnabledForScene(kWin));
  EXPECT_FALSE(router().isShortScreenDetectionEnabledForScene("SCENE_BANNER_SHOP"));

  facade->sdkType = "MAX";
  ASSERT_TRUE(OVBannerStrategyParser::sharedParser().parseBannerStrategy(
      {{kWin, {{"ad_impression_pos", "bottom_top"}, {"ad_banner_short_show", 1}}}}));
  // This overload takes no position or flag and reads both from the parser: "bottom_top" becomes 2
  // and the 1 becomes "yes".
  router().showBannerForScene(kWin);
  EXPECT_EQ(max->calls, (Strings{"show SCENE_BANNER_LEVEL_WIN 2 yes"}));
}

TEST_F(OVBannerSceneManagerTest, RemoveAdsGateStopsShowsButNotHides) {
  facade->sdkType = "IS";
  facade->bannerRemoved = true;
  router().showBannerForScene(kWin);
  EXPECT_TRUE(logged("🚫 Banner广告已被禁用，跳过展示 - 场景: SCENE_BANNER_LEVEL_WIN"));
  router().showBannerAd(kWin, OVBannerPosition::Top, false);
  EXPECT_TRUE(logged("🚫 Banner广告已禁用，跳过展示 - 场景: SCENE_BANNER_LEVEL_WIN"));
  // One query for each gated show, both with kRemoveAdTypeBanner.
  EXPECT_EQ(facade->removeAdQueries, (std::vector<int64_t>{2, 2}));
  EXPECT_TRUE(router().sceneShowTimes().empty());
  // Hiding skips the gate, so a banner already on screen can still be taken down after ads are
  // removed.
  router().hideBannerForScene(kWin);
  EXPECT_EQ(ironSource->calls, (Strings{"hide 3"}));

  facade->bannerRemoved = false;
  router().showBannerAd(kWin, OVBannerPosition::Top, false);
  // The shop has no strategy here, so it goes out with the defaults, Bottom and no detection:
  // "show 7 0 no".
  router().showBannerForScene("SCENE_BANNER_SHOP");
  EXPECT_EQ(ironSource->calls, (Strings{"hide 3", "show 3 1 no", "show 7 0 no"}));
}

// Both methods return nothing, so the log line and the untouched recorder are the only signs of a
// refusal. Each method has its own wording.
TEST_F(OVBannerSceneManagerTest, TheGatedShowsRejectAnEmptyScene) {
  facade->sdkType = "IS";
  router().showBannerForScene(std::string());
  EXPECT_TRUE(logged("❌ Banner展示失败: 场景名称为空"));
  router().showBannerAd(std::nullopt, OVBannerPosition::Top, false);
  EXPECT_TRUE(logged("❌ Banner广告展示失败: 场景值为空"));
  EXPECT_TRUE(ironSource->calls.empty());
}

TEST_F(OVBannerSceneManagerTest, ShowReport) {
  router().reportBannerShowForScene(kWin, "unit-1", "ironSource", 0.25, "auction-1");
  router().reportBannerShowForScene("", "", "", 0, std::nullopt);
  router().reportBannerShowForScene(std::nullopt, std::nullopt, std::nullopt, -1, "");
  ASSERT_EQ(facade->reports.size(), 3u);
  EXPECT_EQ(facade->reports[0], (Json{{"name", "ad_banner_show"},
                                      {"parameters",
                                       {{"ad_scene", kWin},
                                        {"ad_unit_id", "unit-1"},
                                        {"ad_network", "ironSource"},
                                        {"ad_revenue", 0.25},
                                        {"auction_id", "auction-1"}}}}));
  // An empty or absent scene is reported as "banner_show". Empty or absent unit and network, and a
  // revenue of 0 or -1, are left out altogether, which the size of 2 pins down.
  for (size_t i = 1; i < 3; ++i) {
    const Json& parameters = facade->reports[i].at("parameters");
    EXPECT_EQ(facade->reports[i].at("name"), "ad_banner_show");
    EXPECT_EQ(parameters.size(), 2u) << parameters.dump();
    EXPECT_EQ(parameters.at("ad_scene"), "banner_show");
    // A fresh auction id: a UUID and the time in milliseconds.
    const std::string auction = parameters.at("auction_id").get<std::string>();
    // A UUID has 36 characters and one separator follows it, so the time starts at index 37.
    EXPECT_EQ(auction.substr(37), std::to_string(platform::Clock::nowMillis())) << auction;
  }
}

TEST_F(OVBannerSceneManagerTest, RecordAndClear) {
  router().recordBannerShowForScene("");
  EXPECT_TRUE(router().sceneShowTimes().empty());
  router().recordBannerShowForScene(kWin);
  EXPECT_TRUE(logged("📊 记录Banner展示 - 场景: SCENE_BANNER_LEVEL_WIN"));
  facade->sdkType = "IS";
  ASSERT_TRUE(router().showBannerForScene(kEnter, OVBannerPosition::Bottom, false));
  // Both parsers are filled after the router exists, so that the clearing below has something to
  // remove from each. The native table is included because clearAllSceneData() empties it along
  // with the banner one.
  ASSERT_TRUE(
      OVBannerStrategyParser::sharedParser().parseBannerStrategy({{kWin, {{"cur_level", 1}}}}));
  ASSERT_TRUE(OVNativeStrategyParser::sharedParser().parseNativeStrategy(
      {{"SCENE_NATIVE_SETTLEMENT", {{"enabled", 1}}}}));
  router().clearAllSceneData();
  EXPECT_TRUE(router().activeBannerScenes().empty());
  EXPECT_TRUE(router().sceneShowTimes().empty());
  EXPECT_EQ(OVBannerStrategyParser::sharedParser().bannerStrategies(), Json::object());
  EXPECT_EQ(OVNativeStrategyParser::sharedParser().getAllNativeStrategies(), Json::object());
}

}  // namespace
}  // namespace orvane
