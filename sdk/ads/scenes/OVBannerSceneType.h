#pragma once

#include <cstdint>

namespace orvane {

// The numbers the IronSource banner works with for the banner scenes. 2 has no scene of its own;
// any number may arrive, so the type holds values outside the names too.
enum class OVBannerSceneType : int64_t {
  Init = 0,
  LevelEnter = 1,
  LevelWin = 3,
  LevelFail = 4,
  GamePause = 5,
  MainMenu = 6,
  Shop = 7,
  Settings = 8,
};

// Where a banner sits. Callers may pass other numbers; each manager says what it does with them.
enum class OVBannerPosition : int64_t {
  Bottom = 0,
  Top = 1,
  BottomTop = 2,
};

}  // namespace orvane
