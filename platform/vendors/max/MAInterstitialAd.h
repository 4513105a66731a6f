#pragma once

#include <memory>
#include <string>

#include "platform/vendors/max/MaxFullscreenAd.h"

namespace orvane::platform::vendors::max {

// A MAX interstitial ad: a new object for every make(); the caller owns it. Main thread.
class MAInterstitialAd : public MaxFullscreenAd {
 public:
  // initWithAdUnitIdentifier:
  static std::shared_ptr<MAInterstitialAd> make(const std::string& adUnitIdentifier);

  void setDelegate(std::weak_ptr<MAAdDelegate> delegate) { delegate_ = std::move(delegate); }

 protected:
  std::shared_ptr<MAAdDelegate> adDelegate() const override { return delegate_.lock(); }

 private:
  struct Token {};

 public:
  MAInterstitialAd(Token, std::string adUnitIdentifier);

 private:
  std::weak_ptr<MAAdDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::max
