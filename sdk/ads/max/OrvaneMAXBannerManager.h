#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/Geometry.h"
#include "platform/vendors/max/MAAdView.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/ads/scenes/OVBannerManagerByName.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The MAX banner: MAAdView banners (leaders on a pad) loaded on demand from one unit or from a
// primary and a secondary (dual mode, the better loaded unit wins), placed at the top or bottom
// of the active window inside the safe area, refreshing only while shown. Failed loads retry
// with back-off (1, 2, 4 s) and a failure-rate brake; loads, shows, clicks and paid revenue go to
// ThinkingData, MAX, Firebase, Facebook, the facade and the ad delegate, paid revenue also to the
// banner revenue tiers. A show before any load stays pending until a load succeeds. Main thread.
class OrvaneMAXBannerManager : public std::enable_shared_from_this<OrvaneMAXBannerManager>,
                               public platform::SharedInstance<OrvaneMAXBannerManager>,
                               public platform::vendors::max::MAAdViewAdDelegate,
                               public platform::vendors::max::MAAdRevenueDelegate,
                               public OVAdDelegateReceiverByName,
                               public OrvaneMAXBannerManagerByName {
 public:
  using MAAdView = platform::vendors::max::MAAdView;

  static constexpr const char* kAdType = "banner";
  static constexpr const char* kDefaultScene = "SCENE_BANNER_LEVEL_ENTER";
  static constexpr const char* kErrorDomain = "OrvaneSDK";
  // The strategy scene the show and ready checks ask about.
  static constexpr int64_t kStrategyScene = 8;
  // Counted attempts before the failure-rate brake may engage.
  static constexpr int64_t kBrakeMinAttempts = 6;

  explicit OrvaneMAXBannerManager(Key);
  static OrvaneMAXBannerManager& sharedBannerManager() { return ref(); }
  void didCreate();

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void setAdDelegate(std::weak_ptr<OVAdDelegate> delegate);

  void initializeDualAdSettings();
  void initializeRetrySettings();
  // The MAX start-up's signal; loads nothing.
  void setBannerDelegate();

  void loadBanner();
  void loadDualBannerAds();
  void loadPrimaryBannerAd();
  void loadSecondaryBannerAd();
  std::string selectOptimalAdUnitId() const;
  void switchToSecondaryAdIfNeeded();

  void showBanner();
  void showBannerForScene(const std::optional<std::string>& scene);
  void showBannerAd(const std::string& scene, OVBannerPosition position,
                    bool shortScreenDetection) override;
  bool isBannerReadyForScene(const std::string& scene) override;
  void hideBannerForScene(const std::string& scene) override;
  void destroyBannerForScene(const std::string& scene) override;
  void preloadBannerForScene(const std::string& scene) override;
  void hideBanner();
  void closeBanner();
  void resumeBanner();
  void checkPendingBannerDisplay();
  void setBannerDirectionWithTop(bool top) { isTop_ = top; }
  void destroyBanner();
  void reportMultiLevelTaichiRevenue(double revenue, const std::string& adFormat,
                                     const std::string& adSource);
  void qw_resetRevenueMilestonesForDebug_Banner();

  // The banner's size and format on this device.
  static double bannerWidthForCurrentDevice();
  static double bannerHeightForCurrentDevice();
  static platform::vendors::max::MAAdFormat adFormatForCurrentDevice();
  // The size a view gets inside a container (bounds of zero size: none).
  static platform::Size validatedBannerSize(const platform::Size& viewSize,
                                            const platform::Size& containerSize);

  // State the facade and tests read.
  bool isLoadBanner() const { return isLoadBanner_; }
  bool isUserClosed() const { return isUserClosed_; }
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  bool isBannerShowing() const { return isBannerShowing_; }
  bool hasPendingShowRequest() const { return hasPendingShowRequest_; }
  bool isTop() const { return isTop_; }
  double ECPM() const { return ECPM_; }
  const std::optional<std::string>& currentScene() const { return currentScene_; }
  const std::optional<std::string>& currentAdUnitId() const { return currentAdUnitId_; }
  const std::string& currentPrimaryAdUnitId() const { return currentPrimaryAdUnitId_; }
  const std::string& currentSecondaryAdUnitId() const { return currentSecondaryAdUnitId_; }
  std::shared_ptr<MAAdView> bannerAdView() const { return bannerAdView_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }

  // MAX callbacks.
  void didLoadAd(const platform::vendors::max::MAAd& ad) override;
  void didFailToLoadAdForAdUnitIdentifier(
      const std::string& adUnitIdentifier,
      const platform::vendors::max::MAError& error) override;  // ...:withError:
  void didClickAd(const platform::vendors::max::MAAd& ad) override;
  void didHideAd(const platform::vendors::max::MAAd& ad) override;
  void didPayRevenueForAd(const platform::vendors::max::MAAd& ad) override;

 private:
  std::shared_ptr<MAAdView> makeView(const std::string& adUnitId);
  void loadUnit(bool primary);
  bool strategyAllows();
  void place(const std::shared_ptr<MAAdView>& view);
  void reportShow(const std::shared_ptr<MAAdView>& view);
  void afterLoadFailure(const std::string& adUnitId, const platform::vendors::max::MAError& error);
  bool shouldRetry();
  std::string sourceOf(const std::string& adUnitId) const;
  static void track(const char* event, Json properties);
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  bool isLoadBanner_ = false;
  bool isUserClosed_ = false;
  std::weak_ptr<OVAdDelegate> delegate_;
  bool isDualAdEnabled_ = false;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  OVAdRetryPolicy retry_;
  std::shared_ptr<MAAdView> bannerAdView_;
  std::shared_ptr<MAAdView> primaryBannerAdView_;
  std::shared_ptr<MAAdView> secondaryBannerAdView_;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  bool isTop_ = false;
  std::optional<std::string> currentAdUnitId_;
  std::optional<std::string> currentScene_;
  bool isBannerShowing_ = false;
  std::optional<std::string> lastShownAdUnitId_;
  bool hasPendingShowRequest_ = false;
  double ECPM_ = 0;
};

}  // namespace orvane
