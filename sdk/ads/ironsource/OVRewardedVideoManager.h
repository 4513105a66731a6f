#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Timer.h"
#include "platform/vendors/levelplay/LPMRewardedAd.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/ads/ironsource/OVRewardedCloseWatchdog.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// IronSource LevelPlay rewarded videos for named scenes: one unit, or two (dual mode: the ready
// unit with the higher eCPM shows), the Facebook policy of the commercial manager before every
// show, loads retried with back-off and a failure-rate brake, show-on-load, and a watchdog that
// closes the ad when LevelPlay never reports the close.
//
// Every show request gets an answer: a display and a close, or a failure to show. A request that
// finds no ready ad waits for a load for the scene's "ad_wait_time" (else 10 s) and then fails;
// a waiting request replaced by a newer one fails at once. Main thread only.
class OVRewardedVideoManager : public std::enable_shared_from_this<OVRewardedVideoManager>,
                               public platform::SharedInstance<OVRewardedVideoManager>,
                               public platform::vendors::levelplay::LPMRewardedAdDelegate,
                               public OVAdDelegateReceiverByName,
                               public OVRewardedCloseWatchdog::Host {
 public:
  using AdInfo = platform::vendors::levelplay::LPMAdInfo;
  using RewardedAd = platform::vendors::levelplay::LPMRewardedAd;
  using Scene = std::optional<std::string>;

  static constexpr const char* kClassName = "OVRewardedVideoManager";
  static constexpr const char* kAdType = "rewarded_video";
  static constexpr const char* kDefaultScene = "rewarded_video_show";
  static constexpr double kDisplayTimeout = 20.0;
  static constexpr double kRewardTimeout = 12.0;
  static constexpr double kCameBackTimeout = 10.0;
  static constexpr double kDefaultWaitSeconds = 10.0;
  static constexpr int64_t kNotReadyCode = 10001;
  static constexpr int64_t kPolicyBlockedCode = 10002;

  explicit OVRewardedVideoManager(Key);
  ~OVRewardedVideoManager() override;
  static OVRewardedVideoManager& shareRewardedVideoManager();
  void didCreate();

  // The facade's delegate.
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override;  // setDelegate:

  void initializeDualAdSupport();
  // Starts loading once LevelPlay is up.
  void irDelegate();
  void showIrSourceRV();
  void showIrSourceRV(const Scene& scene);  // showIrSourceRVForScene:
  // Whether any configured unit holds a ready ad; the scene is only logged.
  bool isRewardedVideoReadyForScene(const Scene& scene) const;  // isRewardedVideoReadyForScene:

  void loadRV();
  void loadDualRewardedAds();
  void loadPrimaryRewardedAd();
  void loadSecondaryRewardedAd();
  std::string selectOptimalAdUnitId() const;
  void switchToSecondaryAdIfNeeded();
  void cleanupAndReloadAdsWithReason(const std::string& reason);  // cleanupAndReloadAdsWithReason:
  static bool isFacebookAd(const AdInfo& adInfo);                 // isFacebookAd:

  // The retry rule.
  void initializeRetrySettings();
  void resetRetryState();
  void scheduleRetryWithDelay(double seconds);  // scheduleRetryWithDelay:
  void cancelRetryTimer();
  bool shouldRetry();
  double calculateRetryDelay() const;
  void updateFailureStatistics();
  double calculateFailureRate() const;
  void performRetry();

  // The close watchdog.
  void startRVCloseWatchdogWithTimeout(
      double timeout,
      const std::optional<AdInfo>& adInfo);  // startRVCloseWatchdogWithTimeout:adInfo:
  void restartRVCloseWatchdogWithTimeout(
      double timeout,
      const std::optional<AdInfo>& adInfo);  // restartRVCloseWatchdogWithTimeout:adInfo:
  void invalidateRVCloseWatchdog();
  bool isAdUIVisible() const override;
  static std::shared_ptr<platform::ui::ViewController> _topMostViewController();

  void onAppWillResignActive();
  void onAppDidBecomeActive();

  // LevelPlay.
  void didLoadAdWithAdInfo(const AdInfo& adInfo) override;
  void didFailToLoadAdWithAdUnitId(const std::string& adUnitId, const Error& error) override;
  void didDisplayAdWithAdInfo(const AdInfo& adInfo) override;
  void didFailToDisplayAdWithAdInfo(const AdInfo& adInfo, const Error& error) override;
  void didClickAdWithAdInfo(const AdInfo& adInfo) override;
  void didCloseAdWithAdInfo(const AdInfo& adInfo) override;
  void didRewardAdWithAdInfo(const AdInfo& adInfo,
                             const platform::vendors::levelplay::LPMReward& reward) override;
  void didRewardUserWithAdInfo(const AdInfo& adInfo) override;
  void reportRewardedAdShowWithAdInfo(const AdInfo& adInfo);  // reportRewardedAdShowWithAdInfo:

  // State, for callers and tests.
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  const std::string& currentPrimaryAdUnitId() const { return currentPrimaryAdUnitId_; }
  const std::string& currentSecondaryAdUnitId() const { return currentSecondaryAdUnitId_; }
  bool isPrimaryAdLoaded() const { return isPrimaryAdLoaded_; }
  bool isSecondaryAdLoaded() const { return isSecondaryAdLoaded_; }
  bool isLoadingPrimary() const { return isLoadingPrimary_; }
  bool isLoadingSecondary() const { return isLoadingSecondary_; }
  double primaryAdECPM() const { return primaryAdECPM_; }
  double secondaryAdECPM() const { return secondaryAdECPM_; }
  bool receiveRewardForPlacement() const { return receiveRewardForPlacement_; }
  bool hasShowAd() const { return hasShowAd_; }
  bool suppressNextShowRequestTrack() const { return suppressNextShowRequestTrack_; }
  bool isShowInProgress() const { return isShowInProgress_; }
  int64_t rvState() const { return rvState_; }
  bool rvCameBackAfterClick() const { return rvCameBackAfterClick_; }
  const std::optional<std::string>& currentScene() const { return currentScene_; }
  const std::optional<std::string>& currentAdUnitId() const { return currentAdUnitId_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }
  const OVRewardedCloseWatchdog& watchdog() const { return watchdog_; }
  std::shared_ptr<RewardedAd> rewardedAd() const { return rewardedAd_; }
  std::shared_ptr<RewardedAd> primaryRewardedAd() const { return primaryRewardedAd_; }
  std::shared_ptr<RewardedAd> secondaryRewardedAd() const { return secondaryRewardedAd_; }

 private:
  // OVRewardedCloseWatchdog::Host
  bool isShowingRewardedAd() const override { return rvState_ == 3; }
  bool cameBackAfterClick() const override { return rvCameBackAfterClick_; }
  void clearCameBackAfterClick() override { rvCameBackAfterClick_ = false; }
  bool isUserRewarded() const override { return receiveRewardForPlacement_; }
  void synthesiseClose(const AdInfo& adInfo) override { didCloseAdWithAdInfo(adInfo); }

  std::string sceneOrDefault() const;
  std::string sourceOf(const std::optional<std::string>& adUnitId) const;
  std::shared_ptr<RewardedAd> makeAd(const std::string& adUnitId);
  // The Facebook policy refused every unit: the fail event and the failure to show.
  void refuseByPolicy(const std::string& scene, const std::string& message);
  // Ends with a failure to show: the refused request or the waiting one.
  void failToShow(const std::string& scene, int64_t code, const std::string& message);
  // A request that found no ready ad waits for a load, for its scene's wait time.
  void waitForLoad(const std::string& scene);
  // Ends the waiting request: failed (replaced, timed out, refused) or fulfilled by a load.
  void endWaitingRequest(bool fail);
  void retryAfterFailure();
  void load();

  std::weak_ptr<OVAdDelegate> delegate_;
  bool isDualAdEnabled_ = false;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  double primaryAdLoadTime_ = 0;
  double secondaryAdLoadTime_ = 0;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  OVAdRetryPolicy retry_;
  bool receiveRewardForPlacement_ = false;
  bool hasShowAd_ = false;
  std::shared_ptr<RewardedAd> rewardedAd_;
  std::optional<std::string> currentScene_;
  double loadStartTime_ = 0;
  std::optional<std::string> currentAdUnitId_;
  std::shared_ptr<RewardedAd> primaryRewardedAd_;
  std::shared_ptr<RewardedAd> secondaryRewardedAd_;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  int64_t rvState_ = 0;
  bool rvCameBackAfterClick_ = false;
  bool suppressNextShowRequestTrack_ = false;
  bool isShowInProgress_ = false;
  OVRewardedCloseWatchdog watchdog_;

  // The request waiting for a load, and when it gives up.
  std::optional<std::string> waitingScene_;
  platform::dispatch::Timer waitTimeout_;
  platform::NotificationCenter::Observer becomeActiveObserver_;
  platform::NotificationCenter::Observer resignActiveObserver_;
};

}  // namespace orvane
