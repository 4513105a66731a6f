/*
 * Pins down the names, order, numbers and display texts of the interstitial and banner scene
 * tables. The first three tests call the C++ functions directly, and the last one goes through the
 * shared class registry as the script does. Together they fix what an unknown, empty or missing
 * name yields, since callers depend on those fallbacks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/scenes/OVBannerScenes.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class OVSceneNamesTest : public test::OrvaneTest {};

TEST_F(OVSceneNamesTest, InterstitialScenesComeInTheirOrderEveryTime) {
  // The comparison is of whole vectors, so a changed order fails just as a missing name does.
  const std::vector<std::string> expected = {"SCENE_INTER_LEVEL_RETRY", "SCENE_INTER_PLAY_TIME",
                                             "SCENE_INTER_ONPLAY",      "SCENE_INTER_LEVEL_WAIT",
                                             "SCENE_INTER_LEVEL_WIN",   "SCENE_INTER_LEVEL_FAIL"};
  EXPECT_EQ(OVInterstitialScenes::allInterstitialScenes(), expected);
  // The second call shows that the first one leaves the list unchanged.
  EXPECT_EQ(OVInterstitialScenes::allInterstitialScenes(), expected);
  // The constants are their own names.
  for (const char* constant :
       {SCENE_INTER_LEVEL_WIN, SCENE_INTER_LEVEL_FAIL, SCENE_INTER_LEVEL_RETRY,
        SCENE_INTER_LEVEL_WAIT, SCENE_INTER_PLAY_TIME, SCENE_INTER_ONPLAY}) {
    // The loop uses the constants, not literals, so a constant whose text drifts from the table
    // fails here.
    EXPECT_TRUE(OVInterstitialScenes::isInterceptableScene(std::string(constant))) << constant;
  }
  EXPECT_STREQ(SCENE_INTER_LEVEL_WIN, "SCENE_INTER_LEVEL_WIN");
  EXPECT_STREQ(SCENE_INTER_ONPLAY, "SCENE_INTER_ONPLAY");
}

TEST_F(OVSceneNamesTest, MembershipComparesWholeNamesExactly) {
  struct Case {
    std::optional<std::string> scene;
    bool builtIn;
    bool interceptable;
    OVInterstitialScene number;
  };
  using S = OVInterstitialScene;
  // Being built in and being interceptable are separate properties: the win and fail scenes are
  // interceptable without being built in. "SCENE_INTER_PLAY_TIME" and "SCENE_INTER_ONPLAY" are
  // known names, yet they map to LEVEL_WIN just as unknown text does, so the number alone can't
  // tell whether a name is known. The later rows cover a change of case, a leading space, a
  // cut-off name, empty text and none.
  const std::vector<Case> cases = {
      {"SCENE_INTER_LEVEL_RETRY", true, true, S::LEVEL_RETRY},
      {"SCENE_INTER_PLAY_TIME", true, true, S::LEVEL_WIN},
      {"SCENE_INTER_ONPLAY", true, true, S::LEVEL_WIN},
      {"SCENE_INTER_LEVEL_WAIT", true, true, S::LEVEL_WAIT},
      {"SCENE_INTER_LEVEL_WIN", false, true, S::LEVEL_WIN},
      {"SCENE_INTER_LEVEL_FAIL", false, true, S::LEVEL_FAIL},
      {"scene_inter_level_fail", false, false, S::LEVEL_WIN},
      {" SCENE_INTER_LEVEL_FAIL", false, false, S::LEVEL_WIN},
      {"SCENE_INTER_LEVEL_FAI", false, false, S::LEVEL_WIN},
      {"", false, false, S::LEVEL_WIN},
      {std::nullopt, false, false, S::LEVEL_WIN},
  };
  for (const Case& c : cases) {
    // Gives the row without a scene a readable label in failure output.
    const std::string label = c.scene.value_or("(none)");
    EXPECT_EQ(OVInterstitialScenes::isBuiltInScene(c.scene), c.builtIn) << label;
    EXPECT_EQ(OVInterstitialScenes::isInterceptableScene(c.scene), c.interceptable) << label;
    EXPECT_EQ(OVInterstitialScenes::sceneEnumFromString(c.scene), c.number) << label;
  }
  // The values are fixed because the script sees the bare numbers; reordering the enum would
  // change what it receives.
  EXPECT_EQ(static_cast<uint64_t>(S::LEVEL_WIN), 0u);
  EXPECT_EQ(static_cast<uint64_t>(S::LEVEL_FAIL), 1u);
  EXPECT_EQ(static_cast<uint64_t>(S::LEVEL_RETRY), 2u);
  EXPECT_EQ(static_cast<uint64_t>(S::LEVEL_WAIT), 3u);
}

TEST_F(OVSceneNamesTest, BannerScenesAndTheirDisplayNames) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"SCENE_BANNER_INIT", "游戏主页"},       {"SCENE_BANNER_LEVEL_ENTER", "关卡进入"},
      {"SCENE_BANNER_LEVEL_WIN", "关卡胜利"},  {"SCENE_BANNER_SHOP", "商店页面"},
      {"SCENE_BANNER_LEVEL_FAIL", "关卡失败"}, {"SCENE_BANNER_GAME_PAUSE", "游戏暂停"},
      {"SCENE_BANNER_MAIN_MENU", "主菜单"},    {"SCENE_BANNER_SETTINGS", "设置页面"},
  };
  // Collected in table order, so the list check below covers the order as well as the names.
  std::vector<std::string> names;
  for (const auto& [name, display] : table) {
    names.push_back(name);
    EXPECT_TRUE(OVBannerScenes::isValidBannerScene(name)) << name;
    EXPECT_EQ(OVBannerScenes::displayNameForScene(name), display) << name;
  }
  EXPECT_EQ(OVBannerScenes::allBannerScenes(), names);
  EXPECT_EQ(OVBannerScenes::allBannerScenes(), names);

  EXPECT_FALSE(OVBannerScenes::isValidBannerScene("scene_banner_shop"));
  EXPECT_FALSE(OVBannerScenes::isValidBannerScene(std::nullopt));
  // An unknown name is repeated inside brackets. Empty text still counts as a name and gives empty
  // brackets, while none gives the text without brackets.
  EXPECT_EQ(OVBannerScenes::displayNameForScene("SCENE_BANNER_X"), "未知场景(SCENE_BANNER_X)");
  EXPECT_EQ(OVBannerScenes::displayNameForScene(""), "未知场景()");
  EXPECT_EQ(OVBannerScenes::displayNameForScene(std::nullopt), "未知场景");
}

TEST_F(OVSceneNamesTest, TheScriptReachesTheTablesByName) {
  auto& registry = platform::ClassRegistry::shared();
  // The classes must be registered before the calls below can find them by name.
  ads::registerClasses(registry);
  EXPECT_EQ(registry.call("OVInterstitialScenes", "+allInterstitialScenes"),
            Json(OVInterstitialScenes::allInterstitialScenes()));
  EXPECT_EQ(registry.call("OVInterstitialScenes", "+isBuiltInScene:", {"SCENE_INTER_ONPLAY"}),
            Json(true));
  // A Json null is not text, so it arrives as none and the answer is false, not an error.
  EXPECT_EQ(registry.call("OVInterstitialScenes", "+isInterceptableScene:", {Json(nullptr)}),
            Json(false));
  EXPECT_EQ(
      registry.call("OVInterstitialScenes", "+sceneEnumFromString:", {"SCENE_INTER_LEVEL_WAIT"}),
      Json(3));
  EXPECT_EQ(registry.call("OVBannerScenes", "+allBannerScenes")->size(), 8u);
  EXPECT_EQ(registry.call("OVBannerScenes", "+isValidBannerScene:", {"SCENE_BANNER_SHOP"}),
            Json(true));
  // A value that is not text names no scene.
  EXPECT_EQ(registry.call("OVBannerScenes", "+displayNameForScene:", {Json(5)}), Json("未知场景"));
  // An empty argument list ends the same way as a value of the wrong kind.
  EXPECT_EQ(registry.call("OVBannerScenes", "+displayNameForScene:", {}), Json("未知场景"));
}

}  // namespace
}  // namespace orvane
