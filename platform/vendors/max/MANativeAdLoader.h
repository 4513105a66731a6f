#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "platform/vendors/max/MAAd.h"

namespace orvane::platform::vendors::max {

// MAX's native template view: the nib "MANativeAdView" in the bundle of its class. Filled by the
// loader that loaded the ad it shows.
class MANativeAdView : public ui::View {
 public:
  static constexpr const char* kNibName = "MANativeAdView";

  // The first top-level object of the nib of this name in the class's bundle (owner and options
  // none); none for any other name, or when the sandbox has taken the nib away.
  static std::shared_ptr<MANativeAdView> loadNibNamed(const std::string& name);

  // The unit of the ad rendered into the view, once a loader filled it.
  const std::optional<std::string>& renderedAdUnitIdentifier() const { return rendered_; }
  void setRenderedAdUnitIdentifier(std::string unit) { rendered_ = std::move(unit); }

 private:
  std::optional<std::string> rendered_;
};

// The callbacks of a native ad loader (MANativeAdDelegate), on the main queue.
class MANativeAdDelegate {
 public:
  virtual ~MANativeAdDelegate() = default;

  // didLoadNativeAd:forAd: (the view handed over is none: this app renders with the template)
  virtual void didLoadNativeAd(const std::shared_ptr<MANativeAdView>& /*view*/,
                               const MAAd& /*ad*/) {}
  // didFailToLoadNativeAdForAdUnitIdentifier:withError:
  virtual void didFailToLoadNativeAdForAdUnitIdentifier(const std::string& /*adUnitIdentifier*/,
                                                        const MAError& /*error*/) {}
  virtual void didClickNativeAd(const MAAd& /*ad*/) {}  // didClickNativeAd:
};

// A MAX native ad loader for one unit. Its loads end as the unit's MaxLoadScript says
// (MaxSandbox::setLoadScript). Main thread.
//
// Calls recorded on MaxSandbox::recorder(): "createNativeAdLoader", "loadNativeAd",
// "renderNativeAdView" (each {"adUnitIdentifier"}).
class MANativeAdLoader : public std::enable_shared_from_this<MANativeAdLoader> {
 public:
  // initWithAdUnitIdentifier:
  static std::shared_ptr<MANativeAdLoader> make(const std::string& adUnitIdentifier);

  const std::string& adUnitIdentifier() const { return adUnitIdentifier_; }
  void setNativeAdDelegate(std::weak_ptr<MANativeAdDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void loadAd();
  // renderNativeAdView:withAd: answers whether the view was filled (an ad of this loader).
  bool renderNativeAdView(const std::shared_ptr<MANativeAdView>& view, const MAAd& ad);

  // Sandbox side, on the main thread: answers a load waiting for finishPendingLoad, or clicks the
  // loaded ad. Each answers whether there was such a load or ad.
  bool finishPendingLoad();
  bool fireClick();

 private:
  struct Token {};

 public:
  MANativeAdLoader(Token, std::string adUnitIdentifier);

 private:
  void endLoad();

  std::string adUnitIdentifier_;
  std::weak_ptr<MANativeAdDelegate> delegate_;
  bool loading_ = false;
  uint64_t loadGeneration_ = 0;
  std::optional<MAAd> loadedAd_;
};

// The control side of the native stand-in. reset() comes with every test's fresh process.
struct MaxNativeSandbox {
  // The latest loader made for the unit in this process run (none when none was made).
  static std::shared_ptr<MANativeAdLoader> latestLoader(const std::string& adUnitIdentifier);
  // Whether the template nib is in the bundle (default yes).
  static void setTemplateAvailable(bool available);
  static bool templateAvailable();
  static void reset();
};

}  // namespace orvane::platform::vendors::max
