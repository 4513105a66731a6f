#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/vendors/max/MAAd.h"
#include "platform/vendors/max/MAAdDelegate.h"

namespace orvane::platform::vendors::max {

// What MAX's full-screen ad objects (MARewardedAd, MAInterstitialAd) share: one ad unit, extra
// parameters, a revenue delegate, loading and showing. How loads and shows end is MaxSandbox's
// (per unit); every callback comes on the main queue, to the delegate set at that moment. Paid
// revenue reaches only a revenue delegate. Main thread.
//
// Calls recorded: "createAd", "setAdExtraParameter", "loadAd", "showAd" (each with "class" and
// "adUnitIdentifier").
class MaxFullscreenAd : public std::enable_shared_from_this<MaxFullscreenAd> {
 public:
  // A show of an ad that is not ready fails with this code (MAErrorCodeFullscreenAdNotReady).
  static constexpr int64_t kNotReadyErrorCode = -24;

  virtual ~MaxFullscreenAd() = default;

  const std::string& adUnitIdentifier() const { return adUnitIdentifier_; }

  // An absent value removes the parameter. setExtraParameterForKey:value:
  void setExtraParameterForKey(const std::string& key, const std::optional<std::string>& value);
  std::optional<std::string> extraParameter(const std::string& key) const;

  void setRevenueDelegate(std::weak_ptr<MAAdRevenueDelegate> delegate) {
    revenueDelegate_ = std::move(delegate);
  }

  // Ignored while a load is under way; otherwise drops a loaded ad and loads anew.
  void loadAd();
  // An ad is loaded and not yet shown.
  bool isReady() const { return loadedAd_.has_value() && !showing_; }
  // Shows the loaded ad, which is spent by it; a show of an ad that is not ready fails.
  void showAd();
  bool isShowing() const { return showing_; }

  // The sandbox's side.
  void finishPendingLoad();
  void fireClick();
  void fireReward(const MAReward& reward);
  void fireHide();
  void firePaidRevenue();

 protected:
  MaxFullscreenAd(std::string className, MAAdFormat format, std::string adUnitIdentifier);

  void recordCreation();
  virtual std::shared_ptr<MAAdDelegate> adDelegate() const = 0;
  virtual void deliverReward(const MAAd& /*ad*/, const MAReward& /*reward*/) {}

 private:
  void endLoad();
  void display(const MAAd& ad);
  MAAd currentAd() const;
  void onMain(std::function<void(MaxFullscreenAd&)> work,
              std::optional<std::chrono::nanoseconds> delay = std::nullopt);

  const std::string className_;
  const MAAdFormat format_;
  const std::string adUnitIdentifier_;
  std::map<std::string, std::string> extraParameters_;
  std::weak_ptr<MAAdRevenueDelegate> revenueDelegate_;
  bool loading_ = false;
  uint64_t loadGeneration_ = 0;
  std::optional<MAAd> loadedAd_;
  std::optional<MAAd> shownAd_;
  bool showing_ = false;
};

}  // namespace orvane::platform::vendors::max
