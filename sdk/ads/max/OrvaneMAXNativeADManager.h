#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/max/MANativeAdLoader.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The MAX native ad: one unit (the first "MAX" native entry of the configuration), loaded with
// MANativeAdLoader and rendered with MAX's own template view pinned to the edges of a container
// the facade hands over. A container handed over before the load stays here and gets the ad when
// it arrives. Each loaded ad reports its show once, however often it is rendered. A failed load
// loads again 5 seconds later, for ever; only one reload waits at a time.
//
// Main thread.
class OrvaneMAXNativeADManager : public std::enable_shared_from_this<OrvaneMAXNativeADManager>,
                                 public platform::SharedInstance<OrvaneMAXNativeADManager>,
                                 public platform::vendors::max::MANativeAdDelegate,
                                 public OVAdDelegateReceiverByName {
 public:
  static constexpr const char* kAdType = "native";
  static constexpr const char* kDefaultScene = "DEFAULT_NATIVE_SCENE";
  static constexpr const char* kErrorDomain = "MAXNativeAdError";
  static constexpr double kReloadDelaySeconds = 5.0;

  explicit OrvaneMAXNativeADManager(Key);
  static OrvaneMAXNativeADManager& sharedNativeADManager() { return ref(); }

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }
  void setCurrentScene(const std::string& scene) { currentScene_ = scene; }  // setCurrentScene:
  const std::string& currentScene() const { return currentScene_; }

  void loadNativeAd();
  void renderAdToContainer(const std::shared_ptr<platform::ui::View>& container);
  void destroyNativeAd();
  void initWithNativead();
  bool isLoadNativeAd() const { return isLoadNativeAd_; }
  // The key window's root controller, followed through what each one presents.
  static std::shared_ptr<platform::ui::ViewController> topMostViewController();

  // The state tests read.
  bool isUserClosed() const { return isUserClosed_; }
  void setUserClosed(bool closed) { isUserClosed_ = closed; }
  bool hasShowAd() const { return hasShowAd_; }
  const std::string& lastRenderedAdUnitId() const { return lastRenderedAdUnitId_; }
  const std::shared_ptr<platform::ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::vendors::max::MANativeAdView>& nativeAdView() const {
    return nativeAdView_;
  }
  bool isReloadPending() const { return reloadTimer_.isPending(); }

  // MAX callbacks.
  void didLoadNativeAd(const std::shared_ptr<platform::vendors::max::MANativeAdView>& view,
                       const platform::vendors::max::MAAd& ad) override;
  void didFailToLoadNativeAdForAdUnitIdentifier(
      const std::string& adUnitIdentifier, const platform::vendors::max::MAError& error) override;
  void didClickNativeAd(const platform::vendors::max::MAAd& ad) override;

 private:
  void renderNativeAd();
  std::string reportScene() const { return currentScene_.empty() ? kDefaultScene : currentScene_; }
  std::string heldUnit() const;
  Json baseSet(const std::string& unit) const;
  Json maxEventParameters() const;
  void guarded(const std::function<void()>& work) const;
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  bool isLoadNativeAd_ = false;
  bool isUserClosed_ = false;
  std::shared_ptr<platform::vendors::max::MANativeAdLoader> nativeAdLoader_;
  std::optional<platform::vendors::max::MAAd> nativeAd_;
  std::shared_ptr<platform::vendors::max::MANativeAdView> nativeAdView_;
  std::shared_ptr<platform::ui::View> containerView_;
  std::weak_ptr<platform::ui::ViewController> currentVC_;
  bool hasShowAd_ = false;
  std::string currentScene_;
  std::string lastRenderedAdUnitId_;
  platform::dispatch::DelayedTask reloadTimer_;
};

}  // namespace orvane
