#pragma once

#include <cstdint>

namespace orvane {

// The banner scenes the game names by number. These numbers are the facade's own: the IronSource
// banner's (OVBannerSceneType) differ. Any other number stands for "SCENE_BANNER_INIT".
enum OVBannerScene : int64_t {
  OVBannerSceneLevelEnter = 1,
  OVBannerSceneInit = 2,
  OVBannerSceneLevelWin = 3,
  OVBannerSceneLevelFail = 4,
  OVBannerSceneGamePause = 5,
  OVBannerSceneMainMenu = 6,
  OVBannerSceneShop = 7,
  OVBannerSceneSettings = 8,
};

}  // namespace orvane
