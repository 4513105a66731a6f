#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/system/Geometry.h"
#include "platform/ui/View.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::levelplay {

// A banner size as LevelPlay names it. bannerSize is what LevelPlay answers for its standard
// banner on this device: the sandbox sets it, and it may be zero or negative.
struct LPMAdSize {
  double width = 0;
  double height = 0;

  static LPMAdSize bannerSize();
};

struct LPMBannerAdViewConfig {
  LPMAdSize adSize;
  std::optional<std::string> placementName;
};

class LPMBannerAdViewConfigBuilder {
 public:
  LPMBannerAdViewConfigBuilder& setWithAdSize(const LPMAdSize& size) {
    config_.adSize = size;
    return *this;
  }  // setWithAdSize:
  LPMBannerAdViewConfigBuilder& setWithPlacementName(std::string name) {
    config_.placementName = std::move(name);
    return *this;
  }  // setWithPlacementName:
  LPMBannerAdViewConfig build() const { return config_; }

 private:
  LPMBannerAdViewConfig config_;
};

// LPMBannerAdViewDelegate; LevelPlay calls it on the main queue.
class LPMBannerAdViewDelegate {
 public:
  virtual ~LPMBannerAdViewDelegate() = default;
  virtual void didLoadAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didFailToLoadAdWithAdUnitId(const std::string& /*adUnitId*/,
                                           const Error& /*error*/) {
  }  // didFailToLoadAdWithAdUnitId:error:
  virtual void didDisplayAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didClickAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
};

// How the banner loads of one ad unit go: after loadDelay (none: never, until the sandbox's
// finishPendingLoad) on the main queue, a fill with these facts or the error. A filled view takes
// the reported frame size and intrinsic size when they are given. displayAfter a fill (none:
// only by the sandbox's fireDisplay) the display callback comes, when the view is in a window.
struct LevelPlayBannerScript {
  using Duration = std::chrono::nanoseconds;

  std::optional<Error> loadError;
  std::optional<Duration> loadDelay = Duration::zero();
  std::optional<double> revenue = 0.002;
  std::optional<std::string> adNetwork = "ironsource";
  std::optional<std::string> instanceId = "banner-instance";
  std::optional<std::string> instanceName = "Bidding";
  std::optional<std::string> auctionId = "banner-auction";
  std::optional<std::string> placementName = "DefaultBanner";
  std::optional<Size> reportedFrameSize;
  std::optional<Size> intrinsicSize;
  std::optional<Duration> displayAfter;
};

// One LevelPlay banner view, a view of the UI model (initWithAdUnitId:config:). The delegate is
// held weakly. Main thread.
//
// Calls recorded on LevelPlayBannerSandbox::recorder(): "createBannerAdView" {"adUnitId",
// "width", "height"}, "loadAd" {"adUnitId", "viewController" (class name, "" for none)},
// "destroy" {"adUnitId"}.
class LPMBannerAdView : public ui::View {
  struct Token {};

 public:
  static std::shared_ptr<LPMBannerAdView> make(
      const std::string& adUnitId,
      const LPMBannerAdViewConfig& config);  // initWithAdUnitId:config:
  LPMBannerAdView(Token, std::string adUnitId, LPMBannerAdViewConfig config);

  std::string className() const override { return "LPMBannerAdView"; }
  const std::string& adUnitId() const { return adUnitId_; }
  const LPMBannerAdViewConfig& config() const { return config_; }
  void setDelegate(std::weak_ptr<LPMBannerAdViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Ignored while a load is under way or once destroyed.
  void loadAdWithViewController(
      const std::shared_ptr<ui::ViewController>& viewController);  // loadAdWithViewController:
  void destroy();
  bool isDestroyed() const { return destroyed_; }
  bool isLoading() const { return loading_; }
  // Zero until a fill reports one.
  Size intrinsicContentSize() const { return intrinsicSize_; }
  const std::optional<LPMAdInfo>& loadedAdInfo() const { return info_; }

  // The sandbox's side; each answers whether it did something.
  bool finishPendingLoad();
  bool fireDisplay();
  bool fireClick();

 private:
  void endLoad();
  LPMAdInfo currentInfo() const;

  const std::string adUnitId_;
  const LPMBannerAdViewConfig config_;
  std::weak_ptr<LPMBannerAdViewDelegate> delegate_;
  bool loading_ = false;
  bool destroyed_ = false;
  uint64_t loadGeneration_ = 0;
  std::optional<LPMAdInfo> info_;
  Size intrinsicSize_;
};

// The control side of the banner views: per ad unit a script, the standard banner size, and what
// reached LevelPlay. The scripts are the outside world; reset() between tests (with every fresh
// process of a test). The fire and finish calls act on the unit's latest view, main thread.
struct LevelPlayBannerSandbox {
  using Script = LevelPlayBannerScript;

  static void setBannerSize(LPMAdSize size);
  static void setDefaultScript(Script script);
  static void setScript(const std::string& adUnitId, Script script);
  static Script script(const std::string& adUnitId);

  static std::shared_ptr<LPMBannerAdView> latestView(const std::string& adUnitId);
  static bool finishPendingLoad(const std::string& adUnitId);
  static bool fireDisplay(const std::string& adUnitId);
  static bool fireClick(const std::string& adUnitId);

  static CallRecorder& recorder();
  static void reset();
};

}  // namespace orvane::platform::vendors::levelplay
