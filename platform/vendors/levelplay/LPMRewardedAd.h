#pragma once

#include <memory>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "platform/vendors/levelplay/LPMFullscreenAd.h"

namespace orvane::platform::vendors::levelplay {

// LPMRewardedAdDelegate. The two reward callbacks come one after the other, the newer first.
class LPMRewardedAdDelegate {
 public:
  virtual ~LPMRewardedAdDelegate() = default;
  virtual void didLoadAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didFailToLoadAdWithAdUnitId(const std::string& /*adUnitId*/,
                                           const Error& /*error*/) {
  }  // didFailToLoadAdWithAdUnitId:error:
  virtual void didDisplayAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didFailToDisplayAdWithAdInfo(const LPMAdInfo& /*adInfo*/, const Error& /*error*/) {
  }  // didFailToDisplayAdWithAdInfo:error:
  virtual void didClickAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didCloseAdWithAdInfo(const LPMAdInfo& /*adInfo*/) {}
  virtual void didRewardAdWithAdInfo(const LPMAdInfo& /*adInfo*/, const LPMReward& /*reward*/) {
  }  // didRewardAdWithAdInfo:reward:
  virtual void didRewardUserWithAdInfo(const LPMAdInfo& /*adInfo*/) {}  // the older callback
};

// One rewarded ad unit of LevelPlay (initWithAdUnitId:). Made with std::make_shared; the
// delegate is held weakly.
class LPMRewardedAd : public LPMFullscreenAd {
 public:
  explicit LPMRewardedAd(std::string adUnitId);
  void setDelegate(std::weak_ptr<LPMRewardedAdDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 protected:
  void notifyLoaded(const LPMAdInfo& info) override;
  void notifyLoadFailed(const std::string& adUnitId, const Error& error) override;
  void notifyDisplayed(const LPMAdInfo& info) override;
  void notifyDisplayFailed(const LPMAdInfo& info, const Error& error) override;
  void notifyClicked(const LPMAdInfo& info) override;
  void notifyRewarded(const LPMAdInfo& info, const LPMReward& reward) override;
  void notifyClosed(const LPMAdInfo& info) override;

 private:
  std::weak_ptr<LPMRewardedAdDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::levelplay
