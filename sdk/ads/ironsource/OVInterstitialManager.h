#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Timer.h"
#include "platform/vendors/levelplay/LPMInterstitialAd.h"
#include "sdk/ads/format/OVAdRetryPolicy.h"
#include "sdk/ads/scenes/OVInterstitialShowTarget.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane {

// IronSource LevelPlay interstitials: one unit, or two loaded together (the loaded unit with the
// higher eCPM shows). Every scene request passes the interstitial interceptor; a request that
// finds no ready ad stays pending and shows on the next completed load, unless it is replaced,
// cancelled or times out. Loads are retried with back-off and a brake that pauses for 30 min;
// after every close the next ad loads through the same back-off.
//
// A pending request never outlives its scene's "ad_wait_time" (else 10 s): a set wait ends with
// the time-out failure (1004), and after any end a load shows nothing. Main thread only.
class OVInterstitialManager : public std::enable_shared_from_this<OVInterstitialManager>,
                              public platform::SharedInstance<OVInterstitialManager>,
                              public platform::vendors::levelplay::LPMInterstitialAdDelegate,
                              public OVAdDelegateReceiverByName,
                              public OVInterstitialShowTarget {
 public:
  using AdInfo = platform::vendors::levelplay::LPMAdInfo;
  using InterstitialAd = platform::vendors::levelplay::LPMInterstitialAd;
  using Scene = std::optional<std::string>;

  static constexpr const char* kClassName = "OVInterstitialManager";
  static constexpr const char* kAdType = "interstitial";
  static constexpr const char* kDefaultScene = "interstitial_default_scene";
  static constexpr const char* kEventScene = "interstitial_show";
  static constexpr double kDefaultPendingSeconds = 10.0;
  static constexpr int64_t kNotReadyCode = 1001;
  static constexpr int64_t kNoViewControllerCode = 1003;
  static constexpr int64_t kTimeoutCode = 1004;

  explicit OVInterstitialManager(Key);
  static OVInterstitialManager& shareInterstitialManager();

  // Starts the first load once LevelPlay is ready.
  void interstitialDelegate();
  void showInterAd(const Scene& scene) override;              // showInterAd:
  void _showInterAd(const Scene& scene, bool recordTrigger);  // _showInterAd:recordTrigger:
  void showInterstitial();
  void loadInterstitial();
  // The game started a level: the pending or running request ends.
  void cancelPendingShow();
  bool isAdReady() const;
  void setAdDelegate(std::weak_ptr<OVAdDelegate> delegate) { delegate_ = std::move(delegate); }
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {  // setDelegate:
    setAdDelegate(std::move(delegate));
  }
  void setInterTimeSceneEnable(bool enabled);  // setInterTimeSceneEnable:

  void loadInter();
  void loadDualInterstitialAds();
  void loadPrimaryInterstitialAd();
  void loadSecondaryInterstitialAd();
  std::string selectOptimalAdUnitId() const;
  void switchToSecondaryAdIfNeeded();

  // The controller to present from: the foreground-active scene's key (else first) window's
  // root, else the application's key window's, else its first window's; then its top-most.
  static std::shared_ptr<platform::ui::ViewController> presentingViewController();
  static std::shared_ptr<platform::ui::ViewController> topMostViewController(
      std::shared_ptr<platform::ui::ViewController> root);

  // The retry rule.
  void initializeRetrySettings();
  void resetRetryState();
  void scheduleRetryWithDelay(double seconds);  // scheduleRetryWithDelay:
  void cancelRetryTimer();
  bool shouldRetry();
  double calculateRetryDelay() const;
  double calculateFailureRate() const;
  void performRetry();

  // LevelPlay.
  void didLoadAdWithAdInfo(const AdInfo& adInfo) override;
  void didFailToLoadAdWithAdUnitId(const std::string& adUnitId, const Error& error) override;
  void didDisplayAdWithAdInfo(const AdInfo& adInfo) override;
  void didFailToDisplayAdWithAdInfo(const AdInfo& adInfo, const Error& error) override;
  void didClickAdWithAdInfo(const AdInfo& adInfo) override;
  void didCloseAdWithAdInfo(const AdInfo& adInfo) override;
  void reportInterstitialShowWithAdInfo(const AdInfo& adInfo);  // reportInterstitialShowWithAdInfo:

  // State, for callers and tests.
  bool isDualAdEnabled() const { return isDualAdEnabled_; }
  bool interTimeSceneEnabled() const { return interTimeSceneEnabled_; }
  bool isPrimaryAdLoaded() const { return isPrimaryAdLoaded_; }
  bool isSecondaryAdLoaded() const { return isSecondaryAdLoaded_; }
  bool isLoadingPrimary() const { return isLoadingPrimary_; }
  bool isLoadingSecondary() const { return isLoadingSecondary_; }
  bool hasShowAd() const { return hasShowAd_; }
  bool isShowingInterstitial() const { return isShowingInterstitial_; }
  int64_t pendingShowTimeoutToken() const { return pendingShowTimeoutToken_; }
  const std::optional<std::string>& currentScene() const { return currentScene_; }
  const std::optional<std::string>& currentAdUnitId() const { return currentAdUnitId_; }
  std::shared_ptr<InterstitialAd> interstitialAd() const { return interstitialAd_; }
  const OVAdRetryPolicy& retryPolicy() const { return retry_; }

 private:
  std::string sceneOrDefault() const;
  std::string eventScene() const;
  std::string sourceOf(const std::optional<std::string>& adUnitId) const;
  std::shared_ptr<InterstitialAd> makeAd(const std::string& adUnitId);
  void fail(const std::string& scene, const Error& error);
  void load();
  // The pending request ends when its wait does; `reportTimeout` for a set wait.
  void armPendingExpiry(int64_t token, const std::string& scene, double seconds,
                        bool reportTimeout);
  void pendingShowExpired(int64_t token, const std::string& scene, bool reportTimeout);
  // After a failed load or display, or a close: the next load through the back-off; false when
  // the rule stops it.
  bool retryOrStop(const char* retryLine);

  std::weak_ptr<OVAdDelegate> delegate_;
  bool interTimeSceneEnabled_ = true;
  bool isDualAdEnabled_ = false;
  std::string currentPrimaryAdUnitId_;
  std::string currentSecondaryAdUnitId_;
  bool isPrimaryAdLoaded_ = false;
  bool isSecondaryAdLoaded_ = false;
  bool isLoadingPrimary_ = false;
  bool isLoadingSecondary_ = false;
  double primaryAdECPM_ = 0;
  double secondaryAdECPM_ = 0;
  double primaryAdLoadTime_ = 0;
  double secondaryAdLoadTime_ = 0;
  double loadStartTime_ = 0;
  std::shared_ptr<InterstitialAd> primaryInterstitialAdView_;
  std::shared_ptr<InterstitialAd> secondaryInterstitialAdView_;
  std::shared_ptr<InterstitialAd> interstitialAd_;
  std::optional<std::string> currentAdUnitId_;
  std::optional<std::string> currentScene_ = std::string(kDefaultScene);
  bool hasShowAd_ = false;
  bool isShowingInterstitial_ = false;
  int64_t pendingShowTimeoutToken_ = 0;
  OVAdRetryPolicy retry_;
  platform::dispatch::Timer pendingExpiry_;
};

}  // namespace orvane
