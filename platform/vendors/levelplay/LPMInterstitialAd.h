#pragma once

#include <memory>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "platform/vendors/levelplay/LPMFullscreenAd.h"

namespace orvane::platform::vendors::levelplay {

// LPMInterstitialAdDelegate.
class LPMInterstitialAdDelegate {
 public:
  virtual ~LPMInterstitialAdDelegate() = default;
  virtual void didLoadAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didFailToLoadAdWithAdUnitId(const std::string& /*adUnitId*/,
                                           const Error& /*error*/) {
  }  // didFailToLoadAdWithAdUnitId:error:
  virtual void didDisplayAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didFailToDisplayAdWithAdInfo(const LPMAdInfo& /*adInfo*/, const Error& /*error*/) {
  }  // didFailToDisplayAdWithAdInfo:error:
  virtual void didClickAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didCloseAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
};

// One interstitial ad unit of LevelPlay (initWithAdUnitId:). Made with std::make_shared; the
// delegate is held weakly. A script's reward does not apply to it.
class LPMInterstitialAd : public LPMFullscreenAd {
 public:
  explicit LPMInterstitialAd(std::string adUnitId);
  void setDelegate(std::weak_ptr<LPMInterstitialAdDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 protected:
  void notifyLoaded(const LPMAdInfo& info) override;
  void notifyLoadFailed(const std::string& adUnitId, const Error& error) override;
  void notifyDisplayed(const LPMAdInfo& info) override;
  void notifyDisplayFailed(const LPMAdInfo& info, const Error& error) override;
  void notifyClicked(const LPMAdInfo& info) override;
  void notifyClosed(const LPMAdInfo& info) override;

 private:
  std::weak_ptr<LPMInterstitialAdDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::levelplay
