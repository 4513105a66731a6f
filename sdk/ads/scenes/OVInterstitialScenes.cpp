/*
 * Answers questions about scene names from two fixed tables and keeps no other state. The
 * membership checks search a leading part of the first table, whose order therefore carries
 * meaning, and the number lookup walks the second.
 */
#include "sdk/ads/scenes/OVInterstitialScenes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace orvane {

namespace {

// In the order allInterstitialScenes() gives them; the first four are built in.
constexpr std::array<std::string_view, 6> kScenes = {
    SCENE_INTER_LEVEL_RETRY, SCENE_INTER_PLAY_TIME, SCENE_INTER_ONPLAY,
    SCENE_INTER_LEVEL_WAIT,  SCENE_INTER_LEVEL_WIN, SCENE_INTER_LEVEL_FAIL,
};
// Tied to the table's order: a name moved across the fourth place changes what isBuiltInScene()
// answers.
constexpr size_t kBuiltInCount = 4;

// Compared in this order.
constexpr std::array<std::pair<std::string_view, OVInterstitialScene>, 4> kNumbered = {{
    {SCENE_INTER_LEVEL_WIN, OVInterstitialScene::LEVEL_WIN},
    {SCENE_INTER_LEVEL_FAIL, OVInterstitialScene::LEVEL_FAIL},
    {SCENE_INTER_LEVEL_RETRY, OVInterstitialScene::LEVEL_RETRY},
    {SCENE_INTER_LEVEL_WAIT, OVInterstitialScene::LEVEL_WAIT},
}};

// Searches the first `count` names, at most kScenes.size(). SCENE_INTER_LEVEL_WIN has index 4, so
// it is found with a count of 6 but not with 4.
bool isAmong(const std::optional<std::string>& scene, size_t count) {
  if (!scene) return false;
  const auto end = kScenes.begin() + static_cast<std::ptrdiff_t>(count);
  return std::find(kScenes.begin(), end, std::string_view(*scene)) != end;
}

}  // namespace

std::vector<std::string> OVInterstitialScenes::allInterstitialScenes() {
  return {kScenes.begin(), kScenes.end()};
}

bool OVInterstitialScenes::isBuiltInScene(const std::optional<std::string>& scene) {
  return isAmong(scene, kBuiltInCount);
}

bool OVInterstitialScenes::isInterceptableScene(const std::optional<std::string>& scene) {
  return isAmong(scene, kScenes.size());
}

OVInterstitialScene OVInterstitialScenes::sceneEnumFromString(
    const std::optional<std::string>& scene) {
  if (scene) {
    for (const auto& [name, value] : kNumbered) {
      if (name == *scene) return value;
    }
  }
  // SCENE_INTER_PLAY_TIME also ends here, so this result alone does not prove that the name was
  // the level-win one.
  return OVInterstitialScene::LEVEL_WIN;
}

}  // namespace orvane
