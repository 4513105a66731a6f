/*
 * Answers each question about the known banner scenes from one table, so a row added to kScenes is
 * at once listed, valid and named.
 */
#include "sdk/ads/scenes/OVBannerScenes.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/base/format.h"

namespace orvane {

namespace {

// Scene name and display name, in the order allBannerScenes() gives them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kScenes = {{
    {"SCENE_BANNER_INIT", "游戏主页"},
    {"SCENE_BANNER_LEVEL_ENTER", "关卡进入"},
    {"SCENE_BANNER_LEVEL_WIN", "关卡胜利"},
    {"SCENE_BANNER_SHOP", "商店页面"},
    {"SCENE_BANNER_LEVEL_FAIL", "关卡失败"},
    {"SCENE_BANNER_GAME_PAUSE", "游戏暂停"},
    {"SCENE_BANNER_MAIN_MENU", "主菜单"},
    {"SCENE_BANNER_SETTINGS", "设置页面"},
}};

// Null means an absent or unknown scene. The result points into the static table, so it stays
// valid; the loop must bind by reference, or it would point at a dead copy.
const std::string_view* displayName(const std::optional<std::string>& scene) {
  if (!scene) return nullptr;
  for (const auto& [name, display] : kScenes) {
    if (name == *scene) return &display;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> OVBannerScenes::allBannerScenes() {
  std::vector<std::string> names;
  for (const auto& [name, display] : kScenes) names.emplace_back(name);
  return names;
}

bool OVBannerScenes::isValidBannerScene(const std::optional<std::string>& scene) {
  return displayName(scene) != nullptr;
}

// An absent scene gives the bare "未知场景"; an unknown one keeps its name, so "CUSTOM" gives
// "未知场景(CUSTOM)".
std::string OVBannerScenes::displayNameForScene(const std::optional<std::string>& scene) {
  if (const std::string_view* display = displayName(scene)) return std::string(*display);
  if (!scene) return "未知场景";
  return format("未知场景(%@)", *scene);
}

}  // namespace orvane
