#pragma once

#include <memory>
#include <string>

#include "platform/vendors/max/MaxFullscreenAd.h"

namespace orvane::platform::vendors::max {

// A MAX rewarded ad: one shared object per ad unit for the process run. Main thread.
class MARewardedAd : public MaxFullscreenAd {
 public:
  // The unit's one object, made on first use. sharedWithAdUnitIdentifier:
  static std::shared_ptr<MARewardedAd> sharedWithAdUnitIdentifier(
      const std::string& adUnitIdentifier);

  void setDelegate(std::weak_ptr<MARewardedAdDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 protected:
  std::shared_ptr<MAAdDelegate> adDelegate() const override { return delegate_.lock(); }
  void deliverReward(const MAAd& ad, const MAReward& reward) override;

 private:
  struct Token {};

 public:
  MARewardedAd(Token, std::string adUnitIdentifier);

 private:
  std::weak_ptr<MARewardedAdDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::max
