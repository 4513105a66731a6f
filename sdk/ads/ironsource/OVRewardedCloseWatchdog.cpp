/*
 * Polls the host once a second and closes the rewarded ad through it when no close has ended the
 * show. start() arms both deadlines and the timer, restart() moves just the soft deadline, and
 * tick() weighs them against the host's current flags. The host is held weakly, so its loss ends
 * the poll.
 */
#include "sdk/ads/ironsource/OVRewardedCloseWatchdog.h"

#include <chrono>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

double now() { return platform::Clock::nowSeconds(); }

}  // namespace

void OVRewardedCloseWatchdog::store(const std::optional<AdInfo>& adInfo) {
  if (adInfo) lastAdInfo_ = adInfo;
}

void OVRewardedCloseWatchdog::start(std::weak_ptr<Host> host, double timeout,
                                    const std::optional<AdInfo>& adInfo) {
  // Runs before host_ is replaced, so the previous poll stops and the previous host's came-back
  // flag is cleared.
  invalidate();
  host_ = std::move(host);
  store(adInfo);
  softDeadline_ = now() + timeout;
  absoluteDeadline_ = now() + kAbsoluteTimeout;
  // Destroying the watchdog cancels the poll, so no tick outlives it.
  poller_ = platform::dispatch::Timer::repeating(platform::dispatch::mainQueue(),
                                                 std::chrono::seconds(1), [this] { tick(); });
}

void OVRewardedCloseWatchdog::restart(double timeout, const std::optional<AdInfo>& adInfo) {
  store(adInfo);
  softDeadline_ = now() + timeout;
}

void OVRewardedCloseWatchdog::invalidate() {
  poller_.cancel();
  if (auto host = host_.lock()) host->clearCameBackAfterClick();
}

void OVRewardedCloseWatchdog::tick() {
  auto host = host_.lock();
  if (!host || !host->isShowingRewardedAd()) {
    invalidate();
    return;
  }
  const double time = now();
  const bool visible = host->isAdUIVisible();
  const bool cameBack = host->cameBackAfterClick();
  const bool rewarded = host->isUserRewarded();
  const bool cameBackDue = cameBack && !visible && time >= softDeadline_;
  const bool rewardDue = rewarded && time >= softDeadline_;
  const bool close = visible ? rewardDue : (cameBackDue || rewardDue || time >= absoluteDeadline_);
  if (close) {
    KVLogUtils::warning(
        KVLogTagAd,
        "[RV] ⏱️ 关闭回调超时，合成关闭 - 广告界面可见: %@, 已返回: %@, "
        "已奖励: "
        "%@",
        visible, cameBack, rewarded);
    // Taken with a fallback, so a close still goes out when no ad info was ever stored.
    const AdInfo adInfo = lastAdInfo_.value_or(AdInfo{});
    invalidate();
    host->synthesiseClose(adInfo);
    return;
  }
  // With ticks at whole seconds, a soft deadline of 20 that passes with no return and no reward
  // becomes 25.
  if (time >= softDeadline_ && !cameBack && !rewarded) softDeadline_ = time + kExtension;
  if (visible && time >= softDeadline_) softDeadline_ = time + kExtension;
}

}  // namespace orvane
