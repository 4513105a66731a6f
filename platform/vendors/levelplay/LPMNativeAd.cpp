/*
 * Plays LevelPlay's native ads from one process-wide script. The builder makes an ad and remembers
 * it as the latest; loadAd() then schedules endLoad(), which applies the script and tells the
 * delegate. Tests can end a waiting load themselves and fire impressions or clicks on a loaded ad.
 * The mutex guards the script and the latest ad, while an ad's own fields are unguarded and belong
 * to the main thread.
 */
#include "platform/vendors/levelplay/LPMNativeAd.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"

namespace orvane::platform::vendors::levelplay {

namespace {

struct NativeState {
  std::mutex mutex;
  LevelPlayNativeLoadScript script;
  std::weak_ptr<LevelPlayNativeAd> latest;
  CallRecorder recorder;
};

NativeState& nativeState() {
  static auto* state = ProcessState::make<NativeState>("LevelPlay native sandbox",
                                                       [] { LevelPlayNativeSandbox::reset(); });
  return *state;
}

LevelPlayNativeLoadScript currentScript() {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  return state.script;
}

}  // namespace

std::shared_ptr<LevelPlayNativeAd> LevelPlayNativeAdBuilder::build() const {
  auto ad = std::make_shared<LevelPlayNativeAd>(LevelPlayNativeAd::Token{});
  ad->placementName_ = placementName_;
  ad->viewController_ = viewController_;
  ad->delegate_ = delegate_;
  auto& state = nativeState();
  state.recorder.record(
      "buildNativeAd", {{"placementName", placementName_ ? Json(*placementName_) : Json(nullptr)}});
  std::lock_guard lock(state.mutex);
  // Held weakly, so the sandbox does not keep an ad alive after its owner lets go.
  state.latest = ad;
  return ad;
}

void LevelPlayNativeAd::loadAd() {
  nativeState().recorder.record("loadNativeAd");
  if (loading_ || destroyed_) return;
  loading_ = true;
  // Tells loads apart. If finishPendingLoad() ends load 1 early and load 2 starts, the delayed
  // task of load 1 finds generation 2 and leaves the new load alone.
  const uint64_t generation = ++loadGeneration_;
  const auto script = currentScript();
  if (!script.delay) return;  // answered only by finishPendingLoad()
  dispatch::Task task = [weak = weak_from_this(), generation] {
    auto self = weak.lock();
    if (self && self->loading_ && self->loadGeneration_ == generation) self->endLoad();
  };
  if (*script.delay > std::chrono::nanoseconds::zero()) {
    dispatch::mainQueue().after(*script.delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

void LevelPlayNativeAd::endLoad() {
  loading_ = false;
  // Read again here: the delay comes from the script at loadAd(), the outcome from the script in
  // force when the load ends.
  const auto script = currentScript();
  auto delegate = delegate_.lock();
  if (script.error) {
    // A failed reload keeps the assets and info of an earlier success.
    if (delegate) delegate->didFailToLoad(*this, *script.error);
    return;
  }
  assets_ = script.assets;
  info_ = script.info;
  if (delegate) delegate->didLoad(*this, *info_);
}

void LevelPlayNativeAd::destroyAd() {
  nativeState().recorder.record("destroyNativeAd");
  destroyed_ = true;
  // Clearing loading_ disarms a task still in the queue, and clearing info_ makes later
  // impressions and clicks return false. The assets stay readable.
  loading_ = false;
  info_.reset();
}

bool LevelPlayNativeAd::finishPendingLoad() {
  if (!loading_) return false;
  endLoad();
  return true;
}

bool LevelPlayNativeAd::fireImpression() {
  if (!info_) return false;
  if (auto delegate = delegate_.lock()) delegate->didRecordImpression(*this, *info_);
  // True means there was a loaded ad to fire on, even if no delegate was there to hear it.
  return true;
}

bool LevelPlayNativeAd::fireClick() {
  if (!info_) return false;
  if (auto delegate = delegate_.lock()) delegate->didClick(*this, *info_);
  return true;
}

void ISNativeAdView::registerNativeAdViews(const std::shared_ptr<LevelPlayNativeAd>& ad) {
  nativeState().recorder.record("registerNativeAdViews");
  registered_ = ad;
}

void LevelPlayNativeSandbox::setLoadScript(LevelPlayNativeLoadScript script) {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  state.script = std::move(script);
}

std::shared_ptr<LevelPlayNativeAd> LevelPlayNativeSandbox::latestAd() {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  // Null when no ad was built since the last reset or the latest one has been released.
  return state.latest.lock();
}

CallRecorder& LevelPlayNativeSandbox::recorder() { return nativeState().recorder; }

void LevelPlayNativeSandbox::reset() {
  auto& state = nativeState();
  state.recorder.clear();
  std::lock_guard lock(state.mutex);
  state.script = LevelPlayNativeLoadScript{};
  state.latest.reset();
}

}  // namespace orvane::platform::vendors::levelplay
