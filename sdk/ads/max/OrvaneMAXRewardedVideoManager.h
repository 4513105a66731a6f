#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/max/MAAdDelegate.h"
#include "platform/vendors/max/MARewardedAd.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The MAX rewarded video: one unit or a primary and a secondary (dual mode, fixed at creation),
// loads with a 1-second gate and exponential back-off, shows the better ready ad for a scene under
// the commercial policy, reports every step to ThinkingData, MAX, Adjust, Firebase, Facebook and
// the facade, and adds paid impressions to the revenue tiers it shares with IronSource.
//
// Every show request is answered: shown, or failed through didFailToShowRewardedVideoForScene
// (domain "OrvaneMAXRewarded"). A request that finds no ready ad waits for a load only as long as
// the scene's "ad_wait_time" (else kDefaultShowWaitSeconds), then fails once with 4001; a newer
// request replaces a waiting one, which fails then. Main thread.
class OrvaneMAXRewardedVideoManager
    : public std::enable_shared_from_this<OrvaneMAXRewardedVideoManager>,
      public platform::SharedInstance<OrvaneMAXRewardedVideoManager>,
      public platform::vendors::max::MARewardedAdDelegate,
      public platform::vendors::max::MAAdRevenueDelegate,
      public OVAdDelegateReceiverByName {
 public:
  static constexpr const char* kAdType = "rewarded_video";
  static constexpr const char* kDefaultScene = "rewarded_video_show";
  static constexpr const char* kErrorDomain = "OrvaneMAXRewarded";
  static constexpr int64_t kNotReadyCode = 4001;
  static constexpr int64_t kUserClosedCode = 1001;
  static constexpr int64_t kPolicyBlockedCode = 10002;
  static constexpr double kDefaultShowWaitSeconds = 10.0;

  explicit OrvaneMAXRewardedVideoManager(Key);
  static OrvaneMAXRewardedVideoManager& sharedRewardedVideoManager() { return ref(); }

  // The facade's delegate, kept without owning it.
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }

  // The MAX start-up's signal: the first load.
  void setRewardedVideoDelegate();

  void loadRewardedVideo();
  void loadDualRewardedAds();
  void showRewardedVideo();
  void showRewardedVideoForScene(const std::string& scene);  // showRewardedVideoForScene:
  // Any configured unit has a loaded, ready ad.
  bool isRewardedVideoReadyForScene(const std::string& scene) const;
  bool isLoadRewardedVideo() const { return isLoadRewardedVideo_; }

  std::string selectOptimalAdUnitId();
  void switchToSecondaryAdIfNeeded();

  // Kept in the interface; nothing in the system calls them.
  void closeRewardedVideo();
  void resumeRewardedVideo();
  void checkPendingRewardedVideoDisplay();
  void cleanupAndReloadAds();
  void qw_resetRevenueMilestonesForDebug();
  // reportMultiLevelTaichiRevenue:adFormat:adSource:
  void reportMultiLevelTaichiRevenue(double revenue, const std::string& adFormat,
                                     const std::string& adSource);

  // The state the facade and tests read.
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  const std::string& currentAdUnitId() const { return currentAdUnitId_; }
  const std::string& currentScene() const { return currentScene_; }
  bool hasShowAd() const { return hasShowAd_; }
  bool isShowInProgress() const { return isShowInProgress_; }
  bool isUserClosed() const { return isUserClosed_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }

  // MAX callbacks.
  void didLoadAd(const platform::vendors::max::MAAd& ad) override;
  void didFailToLoadAdForAdUnitIdentifier(
      const std::string& adUnitIdentifier,
      const platform::vendors::max::MAError& error) override;  // ...:withError:
  void didDisplayAd(const platform::vendors::max::MAAd& ad) override;
  void didClickAd(const platform::vendors::max::MAAd& ad) override;
  void didRewardUserForAd(const platform::vendors::max::MAAd& ad,
                          const platform::vendors::max::MAReward& reward) override;
  void didHideAd(const platform::vendors::max::MAAd& ad) override;
  void didFailToDisplayAd(const platform::vendors::max::MAAd& ad,
                          const platform::vendors::max::MAError& error) override;
  void didPayRevenueForAd(const platform::vendors::max::MAAd& ad) override;

 private:
  using MARewardedAd = platform::vendors::max::MARewardedAd;

  void initializeDualAdSupport();
  std::string reportScene() const;
  Json baseSet(const std::string& adUnitId, const std::string& scene) const;
  std::shared_ptr<MARewardedAd> adFor(const std::string& adUnitId);
  void loadUnit(bool primary);
  void loadDualAdsIfNeeded();
  void topUp(bool primary);
  void switchToSecondary(bool reloadPrimary);
  bool shouldRetry();
  void scheduleRetry(double delay);
  void performRetry();
  // Show-request answers.
  void showForScene(const std::string& scene, bool automatic);
  void failShow(const std::string& scene, int64_t code, const std::string& message);
  void waitForLoad(const std::string& scene, bool automatic);
  void endPendingShow();
  void guarded(const char* failureLine, const std::function<void()>& work) const;
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  bool isLoadRewardedVideo_ = false;
  bool isUserClosed_ = false;
  bool isDualAdEnabled_ = false;
  std::string primaryAdUnitId_;
  std::string secondaryAdUnitId_;
  std::string currentAdUnitId_;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  double primaryAdLoadTime_ = 0;
  double secondaryAdLoadTime_ = 0;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  OVAdRetryPolicy retry_;
  std::shared_ptr<MARewardedAd> rewardedAd_;
  std::shared_ptr<MARewardedAd> primaryRewardedAd_;
  std::shared_ptr<MARewardedAd> secondaryRewardedAd_;
  bool receiveRewardForPlacement_ = false;
  bool hasShowAd_ = false;
  std::string currentScene_;
  bool suppressNextShowRequestTrack_ = false;
  bool isShowInProgress_ = false;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  double minLoadRequestInterval_ = 1.0;
  double lastLoadRequestTime_ = 0;
  // The waiting show request: its scene, when it gives up, and its timer.
  std::string pendingScene_;
  double pendingDeadline_ = 0;
  platform::dispatch::DelayedTask pendingTimer_;
};

}  // namespace orvane
