#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/base/SharedInstance.h"
#include "sdk/ads/scenes/OVBannerSceneType.h"

namespace orvane {

// The scene-level banner router: checks a scene against the server strategy and the banner
// rules, then hands the request to the banner manager of the active mediation service (the
// facade's activeSDKType, read at every call): "IS" → "OVBannerManager" with the scene as a
// number, "MAX" → "OrvaneMAXBannerManager" with the name. It remembers the game level and when it
// last routed a show per scene, and builds the in-house "ad_banner_show" report. Main thread only.
class OVBannerSceneManager : public std::enable_shared_from_this<OVBannerSceneManager>,
                             public platform::SharedInstance<OVBannerSceneManager> {
 public:
  // The remove-ads switch of banners.
  static constexpr int64_t kRemoveAdTypeBanner = 2;

  explicit OVBannerSceneManager(Key);
  static OVBannerSceneManager& sharedManager() { return ref(); }

  // The router places nothing itself, so it takes no container view.
  bool showBannerForScene(const std::optional<std::string>& scene, OVBannerPosition position,
                          bool enableShortScreenDetection);  // ...:containerView:
  // Both check the remove-ads switch first.
  void showBannerForScene(const std::optional<std::string>& scene);  // showBannerForScene:
  void showBannerAd(const std::optional<std::string>& scene, OVBannerPosition position,
                    bool enableShortScreenDetection);  // showBannerAd:position:...
  void hideBannerForScene(const std::optional<std::string>& scene);
  bool isBannerReadyForScene(const std::optional<std::string>& scene);
  bool preloadBannerForScene(const std::optional<std::string>& scene);
  void destroyBannerForScene(const std::optional<std::string>& scene);
  bool canShowBannerForScene(const std::optional<std::string>& scene);

  void updateCurrentLevel(int64_t level);  // updateCurrentLevel:
  int64_t getCurrentLevel() const { return currentLevel_; }
  OVBannerPosition getBannerPositionForScene(const std::optional<std::string>& scene);
  bool isShortScreenDetectionEnabledForScene(const std::optional<std::string>& scene);
  static OVBannerSceneType bannerSceneFromString(
      const std::optional<std::string>& scene);  // bannerSceneFromString:

  void recordBannerShowForScene(const std::optional<std::string>& scene);
  // "ad_banner_show" to the facade's in-house pipeline.
  void reportBannerShowForScene(const std::optional<std::string>& scene,
                                const std::optional<std::string>& adUnitId,
                                const std::optional<std::string>& adNetwork, double adRevenue,
                                const std::optional<std::string>& auctionId);
  void clearAllSceneData();
  void recordShowEventForScene(const std::optional<std::string>& scene);

  bool sceneManagerEnabled() const { return sceneManagerEnabled_; }
  const std::set<std::string>& activeBannerScenes() const { return activeBannerScenes_; }
  const std::map<std::string, double>& sceneShowTimes() const { return sceneShowTimes_; }

 private:
  enum class Operation { Show, Hide, Ready, Preload, Destroy };
  struct Routed {
    bool routed = false;
    bool ready = false;
  };
  Routed route(Operation operation, const std::optional<std::string>& scene,
               OVBannerPosition position = OVBannerPosition::Bottom, bool shortScreen = false);
  void initializeBannerStrategies();

  bool sceneManagerEnabled_ = true;
  int64_t currentLevel_ = 1;
  std::set<std::string> activeBannerScenes_;
  std::map<std::string, double> sceneShowTimes_;
};

}  // namespace orvane
