#pragma once

#include <string>

#include "sdk/ads/scenes/OVBannerSceneType.h"

namespace orvane {

// The banner operations the scene router calls of the IronSource banner, found by the class name
// "OVBannerManager" (the getter stands for its shared instance). Scenes arrive as numbers.
struct OVBannerManagerByName {
  virtual ~OVBannerManagerByName() = default;
  virtual void showBannerAd(OVBannerSceneType /*scene*/, OVBannerPosition /*position*/,
                            bool /*shortScreenDetection*/) {
  }  // showBannerAd:position:enableShortScreenDetection:
  virtual void hideBannerForScene(OVBannerSceneType /*scene*/) {}
  virtual bool isBannerReadyForScene(OVBannerSceneType /*scene*/) { return false; }
  virtual void preloadBannerForScene(OVBannerSceneType /*scene*/) {}
  virtual void destroyBannerForScene(OVBannerSceneType /*scene*/) {}
};

// The same of the MAX banner, found by the class name "OrvaneMAXBannerManager"; scenes arrive by
// name.
struct OrvaneMAXBannerManagerByName {
  virtual ~OrvaneMAXBannerManagerByName() = default;
  virtual void showBannerAd(const std::string& /*scene*/, OVBannerPosition /*position*/,
                            bool /*shortScreenDetection*/) {
  }  // showBannerAd:position:enableShortScreenDetection:
  virtual void hideBannerForScene(const std::string& /*scene*/) {}
  virtual bool isBannerReadyForScene(const std::string& /*scene*/) { return false; }
  virtual void preloadBannerForScene(const std::string& /*scene*/) {}
  virtual void destroyBannerForScene(const std::string& /*scene*/) {}
};

}  // namespace orvane
