#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::scenes {

// The scene-name tables' class operations, for the game script ("OVInterstitialScenes",
// "OVBannerScenes").
void registerSceneNameClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::scenes
