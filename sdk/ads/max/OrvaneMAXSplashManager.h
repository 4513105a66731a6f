#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/SharedInstance.h"
#include "platform/vendors/max/MAAppOpenAd.h"
#include "sdk/ads/strategy/KVAdScene.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane {

// MAX app-open ("splash") ads for the cold-launch scene "SCENE_SPLASH_COOL" (17) or the hot one
// "SCENE_SPLASH_HOT" (18), under the scene's server strategy. The scene is decided once per
// activation: each showSplash decides it (more than 30 min since the last decision, or none:
// cold); the loads and display events of that activation use it. Every successful load shows at
// once over the top-most controller. Created disabled; while disabled, or before the MAX
// start-up made the ad object, shows and loads only log. Main thread.
class OrvaneMAXSplashManager : public std::enable_shared_from_this<OrvaneMAXSplashManager>,
                               public platform::SharedInstance<OrvaneMAXSplashManager>,
                               public platform::vendors::max::MAAdDelegate,
                               public platform::vendors::max::MAAdRevenueDelegate,
                               public OVAdDelegateReceiverByName {
 public:
  using MAAd = platform::vendors::max::MAAd;
  using MAError = platform::vendors::max::MAError;

  static constexpr const char* kClassName = "OrvaneMAXSplashManager";
  static constexpr const char* kAdType = "splash";
  static constexpr const char* kErrorDomain = "OrvaneMAXSplash";
  static constexpr const char* kLastActiveDateKey = "QWLastActiveDate";
  static constexpr const char* kRevenueCacheKey = "TaichiTroasCache";
  static constexpr KVAdScene kColdScene = 17;
  static constexpr KVAdScene kHotScene = 18;
  static constexpr double kHotLaunchSeconds = 1800;
  static constexpr int64_t kUserClosedCode = 1001;
  static constexpr int64_t kStrategyDisabledCode = 1002;
  static constexpr int64_t kStrategyConditionCode = 1003;

  explicit OrvaneMAXSplashManager(Key) {}
  static OrvaneMAXSplashManager& sharedSplashManager() { return ref(); }

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {  // setDelegate:
    delegate_ = std::move(delegate);
  }
  void setSplashAdDisable(bool disabled);  // setSplashAdDisable:
  // The first "MAX" entry of "SplashIds"; "" when none.
  static std::string splashAdUnitId();
  // The MAX start-up's signal: makes the ad object and preloads when the strategy allows.
  void initSplashDelegate();

  // Decides the scene now, writing the decision's date: 17 cold, 18 hot.
  KVAdScene determineSplashScene();
  std::string getCurrentSplashScene() const;
  bool shouldShowSplashBasedOnConfig();
  bool isSplashAdReady() const;
  void showSplash();
  void loadSplash();
  static std::shared_ptr<platform::ui::ViewController> getParentViewController();

  // MAX.
  void didLoadAd(const MAAd& ad) override;
  void didFailToLoadAdForAdUnitIdentifier(const std::string& adUnitIdentifier,
                                          const MAError& error) override;  // ...:withError:
  void didDisplayAd(const MAAd& ad) override;
  void didClickAd(const MAAd& ad) override;
  void didHideAd(const MAAd& ad) override;
  void didFailToDisplayAd(const MAAd& ad,
                          const MAError& error) override;  // didFailToDisplayAd:withError:
  void didPayRevenueForAd(const MAAd& ad) override;

  // State, for callers and tests.
  bool isSplashDisabled() const { return isSplashDisabled_; }
  bool isUserClosed() const { return isUserClosed_; }
  // Nothing in the SDK sets it: closing an ad leaves it as it is.
  void setIsUserClosed(bool closed) { isUserClosed_ = closed; }
  bool isUserClicked() const { return isUserClicked_; }
  const std::string& currentAdId() const { return currentAdId_; }
  const std::optional<KVAdScene>& sceneDecision() const { return sceneDecision_; }
  std::shared_ptr<platform::vendors::max::MAAppOpenAd> splashAd() const { return splashAd_; }

 private:
  // Whether an ad object exists and the switch lets it run; logs why not.
  bool canRun(const char* operation) const;
  // The scene of this activation, decided now when none was taken yet.
  KVAdScene currentDecision();
  // Both strategy checks for the scene; `failure` is told the refusal's code.
  bool strategyAllows(KVAdScene scene, int64_t* failure);
  bool fillAdUnitId();
  Json displayFields(const MAAd& ad) const;
  void fail(const Error& error);
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  std::shared_ptr<platform::vendors::max::MAAppOpenAd> splashAd_;
  std::string currentAdId_;
  std::string currentScene_;
  std::optional<KVAdScene> sceneDecision_;
  bool isSplashAdReady_ = false;
  bool isUserClosed_ = false;
  bool isUserClicked_ = false;
  bool hasShowAd_ = false;
  bool isSplashDisabled_ = true;
  int64_t retryAttempt_ = 0;
};

}  // namespace orvane
