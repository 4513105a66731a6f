#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/SharedInstance.h"
#include "platform/system/Geometry.h"
#include "platform/vendors/levelplay/LPMBannerAdView.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/ads/scenes/OVBannerManagerByName.h"
#include "sdk/ads/strategy/KVAdScene.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::platform::ui {
class View;
class ViewController;
}  // namespace orvane::platform::ui

namespace orvane {

// The IronSource LevelPlay banner: one LPMBannerAdView (or a primary and a secondary one with dual
// ad units, the loaded one with the better eCPM shows) loaded on demand, at the top or bottom of
// the game's root view or window within the safe area. A show that finds no banner starts a load
// and is honoured on its success only while the application is active, the root view is in a
// window and the request is at most 30 s old. Failed loads retry after 5, 10, 20, 40 and 80 s.
// A hide marks the banner closed by the user: loads are refused until an explicit show. Main
// thread.
class OVBannerManager : public std::enable_shared_from_this<OVBannerManager>,
                        public platform::SharedInstance<OVBannerManager>,
                        public platform::vendors::levelplay::LPMBannerAdViewDelegate,
                        public OVAdDelegateReceiverByName,
                        public OVBannerManagerByName {
 public:
  using AdInfo = platform::vendors::levelplay::LPMAdInfo;
  using BannerView = platform::vendors::levelplay::LPMBannerAdView;

  static constexpr const char* kClassName = "OVBannerManager";
  static constexpr const char* kAdType = "banner";
  static constexpr const char* kNetwork = "IS";
  static constexpr const char* kShowErrorDomain = "OVBannerManager";
  static constexpr const char* kErrorDomain = "OrvaneSDK";
  static constexpr int64_t kStrategyErrorCode = 2001;
  static constexpr double kDeferredShowSeconds = 30;

  explicit OVBannerManager(Key);
  static OVBannerManager& shareBannerManager() { return ref(); }

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {  // setDelegate:
    delegate_ = std::move(delegate);
  }
  // The IronSource start-up's signal; loads nothing.
  void setBannerDelegate();

  // Scene requests from the router and the facade.
  void showBannerAd(OVBannerSceneType scene, OVBannerPosition position,
                    bool shortScreenDetection) override;
  void showBannerForScene(OVBannerSceneType scene);  // showBannerForScene:
  void showBannerWithScene(KVAdScene scene);         // showBannerWithScene:
  void showBanner();
  void hideBanner();
  void hideBannerForScene(OVBannerSceneType scene) override;
  void destroyBannerForScene(OVBannerSceneType scene) override;
  void destroyBanner() { destroyBannerWithReload(true); }
  void destroyBannerWithReload(bool reload);  // destroyBannerWithReload:
  bool isBannerReadyForScene(OVBannerSceneType scene) override;
  void preloadBannerForScene(OVBannerSceneType scene) override;
  void resumeBanner();
  void closeBanner();
  void preloadBannerOnly();
  void reLoad();
  void setBannerDirectionWithTop(bool top);  // setBannerDirectionWithTop:

  // Loading and the dual choice.
  void loadBanner();
  void loadDualBannerAds();
  void loadPrimaryBannerAd() { loadUnit(true); }
  void loadSecondaryBannerAd() { loadUnit(false); }
  std::string selectOptimalAdUnitId() const;
  void switchToSecondaryAdIfNeeded();
  void performBannerShowWithScene(const std::string& scene);  // performBannerShowWithScene:

  // The banner scene's name: 1 to 8 by the scene table, any other "SCENE_BANNER_INIT".
  static std::string stringFromBannerScene(OVBannerSceneType scene);  // stringFromBannerScene:

  // Layout. The container: the controller's view, or its window (else the active window) when the
  // view is missing, has no height or is shorter than 0.8 of the window.
  static std::shared_ptr<platform::ui::View> bannerContainerViewWithRootViewController(
      const std::shared_ptr<platform::ui::ViewController>& root);
  // The size a banner gets in a container: its frame, else its intrinsic size, within the rules.
  static platform::Size validatedBannerSize(const platform::Size& frameSize,
                                            const platform::Size& intrinsicSize,
                                            const platform::Size& containerSize);
  void applyPositionForBannerView(const std::shared_ptr<BannerView>& view,
                                  const std::shared_ptr<platform::ui::View>& container,
                                  const std::string& logPrefix);

  // LevelPlay.
  void didLoadAdWithAdInfo(const AdInfo& adInfo) override;
  void didFailToLoadAdWithAdUnitId(const std::string& adUnitId, const Error& error) override;
  void didDisplayAdWithAdInfo(const AdInfo& adInfo) override;
  void didClickAdWithAdInfo(const AdInfo& adInfo) override;

  // State, for callers and tests.
  bool isLoadBanner() const { return isLoadBanner_; }
  bool isUserClosed() const { return isUserClosed_; }
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  bool hasShowAd() const { return hasShowAd_; }
  double showRequestTime() const { return showRequestTime_; }
  bool isReloadBanner() const { return isReloadBanner_; }
  bool isTop() const { return isTop_; }
  bool isPrimaryAdLoaded() const { return isPrimaryAdLoaded_; }
  bool isSecondaryAdLoaded() const { return isSecondaryAdLoaded_; }
  const std::optional<std::string>& currentAdUnitId() const { return currentAdUnitId_; }
  const std::optional<std::string>& currentAdScene() const { return currentAdScene_; }
  const std::optional<std::string>& pendingBannerScene() const { return pendingBannerScene_; }
  const std::string& currentPrimaryAdUnitId() const { return currentPrimaryAdUnitId_; }
  const std::string& currentSecondaryAdUnitId() const { return currentSecondaryAdUnitId_; }
  std::shared_ptr<BannerView> bannerView() const { return lpmBannerAdView_; }
  std::shared_ptr<BannerView> primaryBannerAdView() const { return primaryBannerAdView_; }
  std::shared_ptr<BannerView> secondaryBannerAdView() const { return secondaryBannerAdView_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }

 private:
  void loadSingle(bool preload);
  void loadUnit(bool primary);
  void loadAny();
  std::shared_ptr<BannerView> makeView(const std::string& adUnitId);
  // The scene path's show once the strategy allowed it.
  void showScene(OVBannerSceneType scene);
  void deferredShow(const std::shared_ptr<BannerView>& loaded);
  void placeShown(const std::shared_ptr<platform::ui::ViewController>& root);
  void afterLoadFailure(const std::string& source);
  void scheduleRetry();
  double fillTimeMs(const std::optional<std::string>& adUnitId) const;
  std::string eventScene() const;
  std::string sceneOr(const char* fallback) const;
  std::string unitOrDefault() const;
  void tellRemoved(const std::string& scene);
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  std::shared_ptr<BannerView> lpmBannerAdView_;
  std::shared_ptr<BannerView> primaryBannerAdView_;
  std::shared_ptr<BannerView> secondaryBannerAdView_;
  bool isDualAdEnabled_ = false;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  std::optional<std::string> currentAdUnitId_;
  std::optional<std::string> currentAdScene_;
  std::optional<std::string> pendingBannerScene_;
  bool isLoadBanner_ = false;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  double loadStartTime_ = 0;
  double primaryAdLoadTime_ = 0;
  double secondaryAdLoadTime_ = 0;
  bool hasShowAd_ = false;
  double showRequestTime_ = 0;
  bool isReloadBanner_ = false;
  bool isTop_ = false;
  bool isUserClosed_ = false;
  OVAdRetryPolicy retry_;
};

}  // namespace orvane
