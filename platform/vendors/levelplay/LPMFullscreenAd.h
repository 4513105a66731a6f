#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::levelplay {

// What the rewarded and the interstitial ad objects share: one ad unit, one load at a time, an
// ad that is ready once loaded and used up by its show, the sandbox's script and the ad UI. The
// subclasses pass each event on to their own delegate. Main thread only.
class LPMFullscreenAd : public std::enable_shared_from_this<LPMFullscreenAd> {
 public:
  virtual ~LPMFullscreenAd() = default;

  const std::string& adUnitId() const { return adUnitId_; }
  void loadAd();
  bool isAdReady() const { return ready_; }
  // showAdWithViewController:placementName:
  void showAdWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                const std::optional<std::string>& placementName);

 protected:
  LPMFullscreenAd(std::string adUnitId, std::string format);

  virtual void notifyLoaded(const LPMAdInfo& info) = 0;
  virtual void notifyLoadFailed(const std::string& adUnitId, const Error& error) = 0;
  virtual void notifyDisplayed(const LPMAdInfo& info) = 0;
  virtual void notifyDisplayFailed(const LPMAdInfo& info, const Error& error) = 0;
  virtual void notifyClicked(const LPMAdInfo& info) = 0;
  virtual void notifyRewarded(const LPMAdInfo& /*info*/, const LPMReward& /*reward*/) {}
  virtual void notifyClosed(const LPMAdInfo& info) = 0;

 private:
  LPMAdInfo infoFor(const LevelPlayAdScript& script,
                    const std::optional<std::string>& placement) const;
  void finishLoad(const LevelPlayAdScript& script);
  void play(const LevelPlayAdScript& script, const LPMAdInfo& info,
            const std::weak_ptr<ui::ViewController>& adUI);

  const std::string adUnitId_;
  const std::string format_;
  bool loading_ = false;
  bool ready_ = false;
  std::optional<LPMAdInfo> loaded_;
};

}  // namespace orvane::platform::vendors::levelplay
