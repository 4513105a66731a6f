#pragma once

#include <memory>
#include <optional>

#include "platform/dispatch/Timer.h"
#include "platform/vendors/levelplay/LPMAdInfo.h"

namespace orvane {

// Synthesises the close of a rewarded ad when LevelPlay never reports it. While the ad shows, a
// 1-second poll compares the time with two deadlines: a soft one (20 s after the display, 12 s
// after the reward, 10 s after the application came back) and an absolute one (120 s after the
// display). With the ad UI gone it closes once the player came back or was rewarded and the soft
// deadline passed, or at the absolute deadline; with the ad UI still up only a reward past the
// soft deadline closes it, and otherwise the soft deadline moves on by 5 s. Main thread only.
class OVRewardedCloseWatchdog {
 public:
  using AdInfo = platform::vendors::levelplay::LPMAdInfo;

  // What the watchdog reads of its manager, and how it closes.
  struct Host {
    virtual ~Host() = default;
    virtual bool isShowingRewardedAd() const = 0;  // rvState 3
    virtual bool cameBackAfterClick() const = 0;   // rvCameBackAfterClick
    virtual void clearCameBackAfterClick() = 0;
    virtual bool isUserRewarded() const = 0;  // receiveRewardForPlacement
    virtual bool isAdUIVisible() const = 0;
    virtual void synthesiseClose(const AdInfo& adInfo) = 0;  // didCloseAdWithAdInfo:
  };

  static constexpr double kAbsoluteTimeout = 120.0;
  static constexpr double kExtension = 5.0;

  // startRVCloseWatchdogWithTimeout:adInfo: — none keeps the ad info already stored.
  void start(std::weak_ptr<Host> host, double timeout, const std::optional<AdInfo>& adInfo);
  // restartRVCloseWatchdogWithTimeout:adInfo: — only the soft deadline moves.
  void restart(double timeout, const std::optional<AdInfo>& adInfo);
  // invalidateRVCloseWatchdog
  void invalidate();

  bool isRunning() const { return poller_.isActive(); }
  const std::optional<AdInfo>& lastAdInfo() const { return lastAdInfo_; }
  double softDeadline() const { return softDeadline_; }
  double absoluteDeadline() const { return absoluteDeadline_; }

 private:
  void tick();
  void store(const std::optional<AdInfo>& adInfo);

  std::weak_ptr<Host> host_;
  std::optional<AdInfo> lastAdInfo_;  // lastAdInfoForWatchdog
  platform::dispatch::Timer poller_;  // rvClosePoller
  double softDeadline_ = 0;           // rvClosePollDeadline
  double absoluteDeadline_ = 0;       // rvAbsoluteForceCloseDeadline
};

}  // namespace orvane
