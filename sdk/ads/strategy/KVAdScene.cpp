/*
 * Translates between scene names, scene numbers and descriptions by searching two fixed tables
 * from the front. The tables don't cover the same numbers, so a number can have a name, a
 * description, both or neither.
 */
#include "sdk/ads/strategy/KVAdScene.h"

#include <array>
#include <string_view>
#include <utility>

namespace orvane {

namespace {

constexpr std::array<std::pair<std::string_view, KVAdScene>, 12> kNames = {{
    {"SCENE_NATIVE_SETTLEMENT", 7},
    {"SCENE_BANNER_LEVEL_ENTER", 8},
    {"SCENE_INTER_LEVEL_WIN", 9},
    {"SCENE_INTER_LEVEL_FAIL", 10},
    {"SCENE_INTER_LEVEL_RETRY", 11},
    {"SCENE_INTER_LEVEL_WAIT", 12},
    {"SCENE_INTER_PLAY_TIME", 13},
    {"SCENE_INTER_ONPLAY", 14},
    {"SCENE_SDK_CONFIG", 16},
    {"SCENE_SPLASH_COOL", 17},
    {"SCENE_SPLASH_HOT", 18},
    {"SCENE_BANNER_INIT", 32},
}};

// Numbers 1 to 6 and 15 have a description but no name, while 14, 17 and 18 have a name but no
// description.
constexpr std::array<std::pair<KVAdScene, std::string_view>, 16> kDescriptions = {{
    {1, "开屏场景-冷启动"},
    {2, "关卡开始"},
    {3, "关卡胜利"},
    {4, "关卡失败"},
    {5, "关卡重试"},
    {6, "关卡等待提示"},
    {7, "原生结算界面"},
    {8, "banner场景-进入大厅"},
    {9, "插屏场景-关卡胜利"},
    {10, "插屏场景-关卡失败"},
    {11, "插屏场景-关卡重试"},
    {12, "插屏场景-关卡等待提示"},
    {13, "插屏场景-游戏时长"},
    {15, "原生结算界面2"},
    {16, "SDK配置场景"},
    {32, "banner场景-初始化"},
}};

}  // namespace

KVAdScene KVAdSceneFromName(const std::optional<std::string>& name) {
  if (name) {
    for (const auto& [tableName, scene] : kNames) {
      if (tableName == *name) return scene;
    }
  }
  // The fallback can't be reversed: "SCENE_BANNER_SHOP" gives 1, and KVAdSceneName(1) gives "".
  return KVAdSceneDefault;
}

std::string KVAdSceneName(KVAdScene scene) {
  for (const auto& [name, tableScene] : kNames) {
    if (tableScene == scene) return std::string(name);
  }
  return "";
}

std::string KVAdSceneDescription(KVAdScene scene) {
  for (const auto& [tableScene, text] : kDescriptions) {
    if (tableScene == scene) return std::string(text);
  }
  return "";
}

}  // namespace orvane
