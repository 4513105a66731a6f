/*
 * Makes the two scene-name tables callable by name through the class registry. Small adapters turn
 * each static C++ function into a registry method that takes a list of Json arguments and returns
 * Json. The functions that take a scene get their argument through sceneArgument, so a missing or
 * non-text argument reaches the tables as none.
 */
#include "sdk/ads/scenes/OVSceneNameClasses.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/scenes/OVBannerScenes.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"

namespace orvane::ads::scenes {

namespace {

using Method = platform::ClassRegistry::Method;

// The first argument when it is text; anything else is no scene.
std::optional<std::string> sceneArgument(const std::vector<Json>& args) {
  if (args.empty() || !args.front().is_string()) return std::nullopt;
  return args.front().get<std::string>();
}

// The returned method keeps only the function pointer and ignores its arguments, so the list is
// asked for afresh on each call.
Method names(std::vector<std::string> (*all)()) {
  return [all](const std::vector<Json>&) { return Json(all()); };
}

// Result is deduced from the function passed in: bool for the membership tests, text for the
// display name.
template <class Result>
Method test(Result (*operation)(const std::optional<std::string>&)) {
  return
      [operation](const std::vector<Json>& args) { return Json(operation(sceneArgument(args))); };
}

}  // namespace

void registerSceneNameClasses(platform::ClassRegistry& registry) {
  registry.registerClass(
      "OVInterstitialScenes",
      {{"+allInterstitialScenes", names(&OVInterstitialScenes::allInterstitialScenes)},
       {"+isBuiltInScene:", test(&OVInterstitialScenes::isBuiltInScene)},
       {"+isInterceptableScene:", test(&OVInterstitialScenes::isInterceptableScene)},
       {"+sceneEnumFromString:", [](const std::vector<Json>& args) {
          // The script receives the enum as its plain number, such as 3 for
          // "SCENE_INTER_LEVEL_WAIT".
          return Json(static_cast<uint64_t>(
              OVInterstitialScenes::sceneEnumFromString(sceneArgument(args))));
        }}});
  registry.registerClass("OVBannerScenes",
                         {{"+allBannerScenes", names(&OVBannerScenes::allBannerScenes)},
                          {"+isValidBannerScene:", test(&OVBannerScenes::isValidBannerScene)},
                          {"+displayNameForScene:", test(&OVBannerScenes::displayNameForScene)}});
}

}  // namespace orvane::ads::scenes
