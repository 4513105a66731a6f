#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/View.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::levelplay {

class LevelPlayNativeAd;

// The callbacks of a LevelPlay native ad (LevelPlayNativeAdDelegate), on the main queue.
class LevelPlayNativeAdDelegate {
 public:
  virtual ~LevelPlayNativeAdDelegate() = default;

  virtual void didLoad(LevelPlayNativeAd& /*ad*/, const LPMAdInfo& /*info*/) {
  }  // didLoad:withAdInfo:
  virtual void didFailToLoad(LevelPlayNativeAd& /*ad*/, const Error& /*error*/) {
  }  // didFailToLoad:withError:
  virtual void didRecordImpression(LevelPlayNativeAd& /*ad*/, const LPMAdInfo& /*info*/) {
  }  // didRecordImpression:withAdInfo:
  virtual void didClick(LevelPlayNativeAd& /*ad*/, const LPMAdInfo& /*info*/) {
  }  // didClick:withAdInfo:
};

// The assets of a loaded native ad.
struct LevelPlayNativeAdAssets {
  std::optional<std::string> title;
  std::optional<std::string> advertiser;
  std::optional<std::string> body;
  std::optional<std::string> callToAction;
  std::optional<std::string> iconURL;  // the icon's address, when it has one
};

// How the native loads end: with these assets and ad info, or with this error, after `delay` on
// the main queue (none: never, until LevelPlayNativeSandbox::finishPendingLoad).
struct LevelPlayNativeLoadScript {
  std::optional<Error> error;
  LevelPlayNativeAdAssets assets{"Title", "Advertiser", "Body", "Install", std::nullopt};
  LPMAdInfo info = defaultInfo();
  std::optional<std::chrono::nanoseconds> delay = std::chrono::nanoseconds::zero();

  static LPMAdInfo defaultInfo() {
    LPMAdInfo info;
    info.adNetwork = "ironSource";
    info.instanceId = "native-instance-1";
    info.revenue = 0.01;
    info.auctionId = "auction-1";
    return info;
  }
};

// A LevelPlay native ad, made by LevelPlayNativeAdBuilder. Main thread.
//
// Calls recorded on LevelPlayNativeSandbox::recorder(): "buildNativeAd" ({"placementName"}),
// "loadNativeAd", "destroyNativeAd", "registerNativeAdViews".
class LevelPlayNativeAd : public std::enable_shared_from_this<LevelPlayNativeAd> {
 public:
  void loadAd();
  void destroyAd();

  const std::optional<std::string>& placementName() const { return placementName_; }
  std::shared_ptr<ui::ViewController> viewController() const { return viewController_.lock(); }
  // Empty until the ad loaded.
  const LevelPlayNativeAdAssets& assets() const { return assets_; }
  const std::optional<std::string>& title() const { return assets_.title; }
  const std::optional<std::string>& advertiser() const { return assets_.advertiser; }
  const std::optional<std::string>& body() const { return assets_.body; }
  const std::optional<std::string>& callToAction() const { return assets_.callToAction; }
  const std::optional<std::string>& iconURL() const { return assets_.iconURL; }
  bool isDestroyed() const { return destroyed_; }

  // Sandbox side: answers a waiting load, or records an impression or click of the loaded ad.
  bool finishPendingLoad();
  bool fireImpression();
  bool fireClick();

 private:
  friend class LevelPlayNativeAdBuilder;
  struct Token {};

 public:
  explicit LevelPlayNativeAd(Token) {}

 private:
  void endLoad();

  std::optional<std::string> placementName_;
  std::weak_ptr<ui::ViewController> viewController_;
  std::weak_ptr<LevelPlayNativeAdDelegate> delegate_;
  LevelPlayNativeAdAssets assets_;
  std::optional<LPMAdInfo> info_;
  bool loading_ = false;
  bool destroyed_ = false;
  uint64_t loadGeneration_ = 0;
};

class LevelPlayNativeAdBuilder {
 public:
  LevelPlayNativeAdBuilder& withViewController(const std::shared_ptr<ui::ViewController>& vc) {
    viewController_ = vc;
    return *this;
  }  // withViewController:
  LevelPlayNativeAdBuilder& withPlacementName(std::string name) {
    placementName_ = std::move(name);
    return *this;
  }  // withPlacementName:
  LevelPlayNativeAdBuilder& withDelegate(std::weak_ptr<LevelPlayNativeAdDelegate> delegate) {
    delegate_ = std::move(delegate);
    return *this;
  }  // withDelegate:
  std::shared_ptr<LevelPlayNativeAd> build() const;

 private:
  std::weak_ptr<ui::ViewController> viewController_;
  std::optional<std::string> placementName_;
  std::weak_ptr<LevelPlayNativeAdDelegate> delegate_;
};

// LevelPlay's native ad view: the ad's assets are registered with it for tracking.
class ISNativeAdView : public ui::View {
 public:
  void registerNativeAdViews(
      const std::shared_ptr<LevelPlayNativeAd>& ad);  // registerNativeAdViews:
  std::shared_ptr<LevelPlayNativeAd> registeredAd() const { return registered_.lock(); }

 private:
  std::weak_ptr<LevelPlayNativeAd> registered_;
};

// LevelPlay's media view of a native ad.
class LevelPlayMediaView : public ui::View {};

// The control side of the native stand-in. reset() comes with every test's fresh process.
struct LevelPlayNativeSandbox {
  static void setLoadScript(LevelPlayNativeLoadScript script);
  // The latest ad built in this process run.
  static std::shared_ptr<LevelPlayNativeAd> latestAd();
  static CallRecorder& recorder();
  static void reset();
};

}  // namespace orvane::platform::vendors::levelplay
