/*
 * Holds the state that ties a native ad's load to its display: the ad, the container and the scene
 * used in reports. The host calls the load and render methods, LevelPlay answers through the four
 * overrides, and results go on to a delegate that is held weakly. Destroying drops the ad and the
 * container together, and each load begins with that step.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The IronSource native ad: one LevelPlay native ad for the fixed placement, rendered through
// NativeAdView into the container the facade hands over (now, or once the ad loads). No dual
// units and no retry: a failed load waits for the facade's next load. Main thread.
class OVNativeAdManager : public std::enable_shared_from_this<OVNativeAdManager>,
                          public platform::SharedInstance<OVNativeAdManager>,
                          public platform::vendors::levelplay::LevelPlayNativeAdDelegate,
                          public OVAdDelegateReceiverByName {
 public:
  static constexpr const char* kClassName = "OVNativeAdManager";
  static constexpr const char* kDefaultScene = "DEFAULT_NATIVE_SCENE";  // also the placement
  // Reported as the unit id for requests and failures, and wherever the ad info has no instance
  // id.
  static constexpr const char* kAdUnitLabel = "native_ironsource_default";
  static constexpr const char* kAdType = "native";

  explicit OVNativeAdManager(Key) {}
  static OVNativeAdManager& sharedInstance() { return ref(); }

  // The manager does not keep the delegate alive. Its owner must hold it, or delegate() returns
  // null.
  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }
  // Read each time an event is sent, so a change between load and impression shows up in the later
  // events. The placement does not follow it.
  void setCurrentScene(const std::string& scene) { currentScene_ = scene; }  // setCurrentScene:
  const std::string& currentScene() const { return currentScene_; }

  void initWithNativead();
  void loadNativeAd();
  void renderAdToContainer(const std::shared_ptr<platform::ui::View>& container);
  void renderAd();
  void destroyNativeAd();
  static std::shared_ptr<platform::ui::ViewController> topMostViewController();

  // Set as soon as loadNativeAd has built the ad, so a non-null result does not mean that the ad
  // has loaded.
  const std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd>& nativeAd() const {
    return nativeAd_;
  }
  const std::shared_ptr<platform::ui::View>& containerView() const { return containerView_; }

  // LevelPlay callbacks.
  void didLoad(platform::vendors::levelplay::LevelPlayNativeAd& ad,
               const platform::vendors::levelplay::LPMAdInfo& info) override;
  void didFailToLoad(platform::vendors::levelplay::LevelPlayNativeAd& ad,
                     const Error& error) override;
  void didRecordImpression(platform::vendors::levelplay::LevelPlayNativeAd& ad,
                           const platform::vendors::levelplay::LPMAdInfo& info) override;
  void didClick(platform::vendors::levelplay::LevelPlayNativeAd& ad,
                const platform::vendors::levelplay::LPMAdInfo& info) override;

 private:
  // An empty text counts as no scene, so setting "" goes back to the default.
  std::string scene() const { return currentScene_.empty() ? kDefaultScene : currentScene_; }
  Json adEvent(const platform::vendors::levelplay::LPMAdInfo& info) const;
  template <class Call>
  void tellDelegate(std::string_view selector, Call&& call) {
    OVAdDelegate::send(delegate_, selector, std::forward<Call>(call));
  }

  std::weak_ptr<OVAdDelegate> delegate_;
  // Compared by address in the load and failure callbacks to tell the current ad from one already
  // replaced.
  std::shared_ptr<platform::vendors::levelplay::LevelPlayNativeAd> nativeAd_;
  // A strong reference: the container lives on here until the ad is destroyed, even if the host
  // lets go of it.
  std::shared_ptr<platform::ui::View> containerView_;
  std::weak_ptr<platform::ui::ViewController> currentVC_;
  std::string currentScene_;
};

}  // namespace orvane
