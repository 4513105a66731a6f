#pragma once

#include <string>

#include "platform/vendors/max/MAAd.h"

namespace orvane::platform::vendors::max {

// The callbacks of a full-screen MAX ad (MAAdDelegate). Every method has an empty default; MAX
// calls them on the main queue.
class MAAdDelegate {
 public:
  virtual ~MAAdDelegate() = default;

  virtual void didLoadAd(const MAAd& /*ad*/) {}
  virtual void didFailToLoadAdForAdUnitIdentifier(const std::string& /*adUnitIdentifier*/,
                                                  const MAError& /*error*/) {
  }  // didFailToLoadAdForAdUnitIdentifier:withError:
  virtual void didDisplayAd(const MAAd& /*ad*/) {}
  virtual void didHideAd(const MAAd& /*ad*/) {}
  virtual void didClickAd(const MAAd& /*ad*/) {}
  virtual void didFailToDisplayAd(const MAAd& /*ad*/, const MAError& /*error*/) {
  }  // didFailToDisplayAd:withError:
};

// A rewarded ad's delegate also hears of the reward (MARewardedAdDelegate).
class MARewardedAdDelegate : public MAAdDelegate {
 public:
  virtual void didRewardUserForAd(const MAAd& /*ad*/, const MAReward& /*reward*/) {
  }  // didRewardUserForAd:withReward:
};

// The paid impression of an ad (MAAdRevenueDelegate); MAX tells only the revenue delegate.
class MAAdRevenueDelegate {
 public:
  virtual ~MAAdRevenueDelegate() = default;

  virtual void didPayRevenueForAd(const MAAd& /*ad*/) {}
};

}  // namespace orvane::platform::vendors::max
