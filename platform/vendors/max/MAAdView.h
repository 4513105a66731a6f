#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "platform/vendors/max/MAAd.h"
#include "platform/vendors/max/MAAdDelegate.h"

namespace orvane::platform::vendors::max {

// The callbacks of a MAX banner view (MAAdViewAdDelegate): those of every ad plus expand and
// collapse. Empty defaults; MAX calls them on the main queue.
class MAAdViewAdDelegate : public MAAdDelegate {
 public:
  virtual void didExpandAd(const MAAd& /*ad*/) {}
  virtual void didCollapseAd(const MAAd& /*ad*/) {}
};

// A MAX banner (or leader) view: a view of the UI model for one ad unit and format. Loads end as
// the unit's MaxLoadScript says (MaxSandbox::setLoadScript); clicks, hides and paid revenue come
// from MAAdViewSandbox. Auto-refresh is only a recorded state. Main thread.
//
// Calls recorded: "createAd" ({"class": "MAAdView", "adUnitIdentifier", "format"}),
// "setAdExtraParameter", "loadAd", "startAutoRefresh", "stopAutoRefresh" (each with "class" and
// "adUnitIdentifier").
class MAAdView : public ui::View {
  struct Token {};

 public:
  // initWithAdUnitIdentifier:adFormat:
  static std::shared_ptr<MAAdView> make(const std::string& adUnitIdentifier,
                                        const MAAdFormat& format);
  MAAdView(Token, std::string adUnitIdentifier, MAAdFormat format);

  std::string className() const override { return "MAAdView"; }
  const std::string& adUnitIdentifier() const { return adUnitIdentifier_; }
  const MAAdFormat& adFormat() const { return format_; }

  void setExtraParameterForKey(const std::string& key, const std::optional<std::string>& value);
  std::optional<std::string> extraParameter(const std::string& key) const;
  void setDelegate(std::weak_ptr<MAAdViewAdDelegate> delegate) { delegate_ = std::move(delegate); }
  void setRevenueDelegate(std::weak_ptr<MAAdRevenueDelegate> delegate) {
    revenueDelegate_ = std::move(delegate);
  }

  // Ignored while a load is under way.
  void loadAd();
  bool isLoading() const { return loading_; }
  // The last loaded ad, if any.
  const std::optional<MAAd>& loadedAd() const { return loadedAd_; }
  void startAutoRefresh();
  void stopAutoRefresh();
  bool isAutoRefreshing() const { return autoRefreshing_; }

  // The sandbox's side.
  void finishPendingLoad();
  void fireClick();
  void fireHide();
  void firePaidRevenue();

 private:
  void endLoad();
  MAAd currentAd() const;
  void record(const char* call) const;

  const std::string adUnitIdentifier_;
  const MAAdFormat format_;
  std::map<std::string, std::string> extraParameters_;
  std::weak_ptr<MAAdViewAdDelegate> delegate_;
  std::weak_ptr<MAAdRevenueDelegate> revenueDelegate_;
  bool loading_ = false;
  uint64_t loadGeneration_ = 0;
  std::optional<MAAd> loadedAd_;
  bool autoRefreshing_ = true;
};

// The control side of the banner views: for the unit's latest view, on the main thread. Each
// answers whether there was such a view.
class MAAdViewSandbox {
 public:
  static std::shared_ptr<MAAdView> latestView(const std::string& adUnitIdentifier);
  static bool finishPendingLoad(const std::string& adUnitIdentifier);
  static bool fireClick(const std::string& adUnitIdentifier);
  static bool fireHide(const std::string& adUnitIdentifier);
  static bool firePaidRevenue(const std::string& adUnitIdentifier);
};

}  // namespace orvane::platform::vendors::max
