#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/vendors/max/MAAdDelegate.h"
#include "platform/vendors/max/MAInterstitialAd.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/ads/scenes/OVInterstitialShowTarget.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The MAX interstitial: a new MAInterstitialAd per load, from one unit or from a primary and a
// secondary (dual mode, the better loaded unit wins), shown for a scene once the interstitial
// interceptor agrees, with fixed 5-second retries and a failure brake. Reports every step to
// ThinkingData, MAX, Adjust, Firebase, Facebook and the facade, and adds paid impressions (dual
// and single mode) to its own revenue tiers.
//
// A show request that finds no usable ad stays pending for a load, but never longer than the
// scene's "ad_wait_time" (else kDefaultShowWaitSeconds): after that, or after cancelPendingShow,
// a load shows nothing. Main thread.
class OrvaneMAXInterstitialManager
    : public std::enable_shared_from_this<OrvaneMAXInterstitialManager>,
      public platform::SharedInstance<OrvaneMAXInterstitialManager>,
      public platform::vendors::max::MAAdDelegate,
      public platform::vendors::max::MAAdRevenueDelegate,
      public OVAdDelegateReceiverByName,
      public OVInterstitialShowTarget {
 public:
  static constexpr const char* kAdType = "interstitial";
  static constexpr const char* kDefaultScene = "SCENE_INTER_LEVEL_WIN";
  static constexpr const char* kErrorDomain = "OrvaneMAXInterstitial";
  static constexpr double kRetryDelaySeconds = 5.0;
  static constexpr double kDefaultShowWaitSeconds = 10.0;

  explicit OrvaneMAXInterstitialManager(Key);
  static OrvaneMAXInterstitialManager& sharedInterstitialManager() { return ref(); }
  // The first load, once the instance can be called back.
  void didCreate();

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }

  void initializeDualAdSettings();
  // The MAX start-up's signal.
  void setInterstitialDelegate();

  void loadInterstitial();
  void loadDualInterstitialAds();
  void loadPrimaryInterstitialAd();
  void loadSecondaryInterstitialAd();
  void loadInterstitialAd();
  // The dual choice (none when neither unit is ready); single mode: the configured MAX unit.
  std::optional<std::string> selectOptimalAdUnitId();
  void switchToSecondaryAdIfNeeded();

  void showInterstitial();
  void showInterAd(const std::optional<std::string>& scene) override;  // showInterAd:
  void _showInterAd(const std::optional<std::string>& scene,
                    bool recordTrigger);  // _showInterAd:recordTrigger:
  void cancelPendingShow();

  bool isLoadInterstitial() const { return isLoadInterstitial_; }
  bool isInterstitialReady();
  bool isAdReady() { return isInterstitialReady(); }
  void closeInterstitialAd();
  void closeInterstitial();
  void resumeInterstitialAd();
  void resumeInterstitial();
  void checkPendingInterstitialDisplay();
  void setInterTimeSceneEnable(bool enabled);  // setInterTimeSceneEnable:
  // reportMultiLevelTaichiRevenue:adFormat:adSource:
  void reportMultiLevelTaichiRevenue(double revenue, const std::string& adFormat,
                                     const std::string& adSource);
  void qw_resetRevenueMilestonesForDebug_Interstitial();

  // The state the facade and tests read.
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  bool hasShowAd() const { return hasShowAd_; }
  bool isShowingInterstitial() const { return isShowingInterstitial_; }
  const std::optional<std::string>& currentScene() const { return currentScene_; }
  const std::string& currentAdUnitId() const { return currentAdUnitId_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }

  // MAX callbacks.
  void didLoadAd(const platform::vendors::max::MAAd& ad) override;
  void didFailToLoadAdForAdUnitIdentifier(
      const std::string& adUnitIdentifier,
      const platform::vendors::max::MAError& error) override;  // ...:withError:
  void didDisplayAd(const platform::vendors::max::MAAd& ad) override;
  void didClickAd(const platform::vendors::max::MAAd& ad) override;
  void didHideAd(const platform::vendors::max::MAAd& ad) override;
  void didFailToDisplayAd(const platform::vendors::max::MAAd& ad,
                          const platform::vendors::max::MAError& error) override;
  void didPayRevenueForAd(const platform::vendors::max::MAAd& ad) override;

 private:
  using MAInterstitialAd = platform::vendors::max::MAInterstitialAd;

  std::string scene() const { return currentScene_.value_or(kDefaultScene); }
  std::shared_ptr<MAInterstitialAd> makeAd(const std::string& adUnitId);
  void loadUnit(bool primary);
  bool gateAllows(const char* skippedLine);
  bool isUnitReady(bool primary) const;
  std::string positionOf(const std::string& adUnitId) const;
  void failShow(const std::string& scene, int64_t code, const std::string& message);
  void keepPending(const std::string& scene, bool recordTrigger, bool reportsTimeout);
  void pendingWaitEnded(uint64_t token);
  void afterLoadFailure();
  bool shouldRetry();
  void retryLater();
  void pendingShowAfterLoad();
  void reload();
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  bool interTimeSceneEnabled_ = false;
  bool isLoadInterstitial_ = false;
  bool isUserClosed_ = false;
  bool isDualAdEnabled_ = false;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  OVAdRetryPolicy retry_;
  bool hasShowAd_ = false;
  bool isShowingInterstitial_ = false;
  std::shared_ptr<MAInterstitialAd> interstitialAd_;
  std::optional<std::string> currentScene_;
  std::shared_ptr<MAInterstitialAd> primaryInterstitialAd_;
  std::shared_ptr<MAInterstitialAd> secondaryInterstitialAd_;
  std::string currentAdUnitId_;
  uint64_t pendingShowTimeoutToken_ = 0;
  bool isLoadingSingle_ = false;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  double minLoadRequestInterval_ = 1.0;
  double lastLoadRequestTime_ = 0;
  // The pending request's end: when, and whether it reports 1004 then (a scene wait was set).
  double pendingDeadline_ = 0;
  bool pendingReportsTimeout_ = false;
  platform::dispatch::DelayedTask pendingTimer_;
};

}  // namespace orvane
