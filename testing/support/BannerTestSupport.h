#pragma once

// Shared pieces of the banner tests: the facade as the banner code reaches it by name, and
// recording stand-ins of the two banner managers behind the scene router.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/scenes/OVBannerManagerByName.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "testing/support/ByNameFakes.h"

namespace orvane::test {

// The facade: the active service and the remove-ads switch are set by the test; reports are kept.
struct BannerFacade : RecordingFacadeSlice {
  std::optional<std::string> activeSDKType() const override { return sdkType; }
  bool isRemoveAd(int64_t type) const override {
    removeAdQueries.push_back(type);
    return bannerRemoved;
  }
  std::optional<std::string> sdkType;
  bool bannerRemoved = false;
  mutable std::vector<int64_t> removeAdQueries;
};

// The IronSource banner manager: each call as one line, e.g. "show 3 1 yes", "hide 0".
struct RecordingIronSourceBanner : OVBannerManagerByName {
  using Slice = OVBannerManagerByName;
  static constexpr const char* kClassName = "OVBannerManager";
  void showBannerAd(OVBannerSceneType scene, OVBannerPosition position, bool shortScreen) override {
    calls.push_back("show " + number(scene) + " " + std::to_string(static_cast<int>(position)) +
                    (shortScreen ? " yes" : " no"));
  }
  void hideBannerForScene(OVBannerSceneType scene) override {
    calls.push_back("hide " + number(scene));
  }
  bool isBannerReadyForScene(OVBannerSceneType scene) override {
    calls.push_back("ready " + number(scene));
    return ready;
  }
  void preloadBannerForScene(OVBannerSceneType scene) override {
    calls.push_back("preload " + number(scene));
  }
  void destroyBannerForScene(OVBannerSceneType scene) override {
    calls.push_back("destroy " + number(scene));
  }
  static std::string number(OVBannerSceneType scene) {
    return std::to_string(static_cast<int64_t>(scene));
  }
  bool ready = false;
  std::vector<std::string> calls;
};

// The MAX banner manager, the same with scene names.
struct RecordingMaxBanner : OrvaneMAXBannerManagerByName {
  using Slice = OrvaneMAXBannerManagerByName;
  static constexpr const char* kClassName = "OrvaneMAXBannerManager";
  void showBannerAd(const std::string& scene, OVBannerPosition position,
                    bool shortScreen) override {
    calls.push_back("show " + scene + " " + std::to_string(static_cast<int>(position)) +
                    (shortScreen ? " yes" : " no"));
  }
  void hideBannerForScene(const std::string& scene) override { calls.push_back("hide " + scene); }
  bool isBannerReadyForScene(const std::string& scene) override {
    calls.push_back("ready " + scene);
    return ready;
  }
  void preloadBannerForScene(const std::string& scene) override {
    calls.push_back("preload " + scene);
  }
  void destroyBannerForScene(const std::string& scene) override {
    calls.push_back("destroy " + scene);
  }
  bool ready = false;
  std::vector<std::string> calls;
};

}  // namespace orvane::test
