#include "platform/vendors/levelplay/LPMBannerAdView.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::vendors::levelplay {

namespace {

struct BannerState {
  std::mutex mutex;
  LPMAdSize bannerSize{320, 50};
  LevelPlayBannerScript defaultScript;
  std::map<std::string, LevelPlayBannerScript> scripts;
  std::map<std::string, std::weak_ptr<LPMBannerAdView>> latest;
  CallRecorder recorder;
};

BannerState& bannerState() {
  static auto* state = ProcessState::make<BannerState>("LevelPlay banner sandbox",
                                                       [] { LevelPlayBannerSandbox::reset(); });
  return *state;
}

void afterDelay(std::chrono::nanoseconds delay, dispatch::Task task) {
  if (delay > std::chrono::nanoseconds::zero()) {
    dispatch::mainQueue().after(delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

}  // namespace

LPMAdSize LPMAdSize::bannerSize() {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  return state.bannerSize;
}

std::shared_ptr<LPMBannerAdView> LPMBannerAdView::make(const std::string& adUnitId,
                                                       const LPMBannerAdViewConfig& config) {
  auto view = std::make_shared<LPMBannerAdView>(Token{}, adUnitId, config);
  auto& state = bannerState();
  state.recorder.record(
      "createBannerAdView",
      {{"adUnitId", adUnitId}, {"width", config.adSize.width}, {"height", config.adSize.height}});
  std::lock_guard lock(state.mutex);
  state.latest[adUnitId] = view;
  return view;
}

LPMBannerAdView::LPMBannerAdView(Token, std::string adUnitId, LPMBannerAdViewConfig config)
    : adUnitId_(std::move(adUnitId)), config_(std::move(config)) {}

void LPMBannerAdView::loadAdWithViewController(
    const std::shared_ptr<ui::ViewController>& viewController) {
  bannerState().recorder.record(
      "loadAd", {{"adUnitId", adUnitId_},
                 {"viewController", viewController ? viewController->className() : ""}});
  if (loading_ || destroyed_) return;
  loading_ = true;
  const uint64_t generation = ++loadGeneration_;
  const LevelPlayBannerScript script = LevelPlayBannerSandbox::script(adUnitId_);
  if (!script.loadDelay) return;  // answered only by finishPendingLoad()
  std::weak_ptr<View> weak = weak_from_this();
  afterDelay(*script.loadDelay, [weak, generation] {
    auto self = std::static_pointer_cast<LPMBannerAdView>(weak.lock());
    if (self && self->loading_ && self->loadGeneration_ == generation) self->endLoad();
  });
}

void LPMBannerAdView::endLoad() {
  loading_ = false;
  const LevelPlayBannerScript script = LevelPlayBannerSandbox::script(adUnitId_);
  auto delegate = delegate_.lock();
  if (script.loadError) {
    if (delegate) delegate->didFailToLoadAdWithAdUnitId(adUnitId_, *script.loadError);
    return;
  }
  LPMAdInfo info;
  info.adUnitId = adUnitId_;
  info.adFormat = "BANNER";
  info.adNetwork = script.adNetwork;
  info.instanceId = script.instanceId;
  info.instanceName = script.instanceName;
  info.revenue = script.revenue;
  info.auctionId = script.auctionId;
  info.placementName = script.placementName;
  info_ = info;
  if (script.reportedFrameSize) setFrame(Rect{frame().origin, *script.reportedFrameSize});
  if (script.intrinsicSize) intrinsicSize_ = *script.intrinsicSize;
  if (delegate) delegate->didLoadAdWithAdInfo(info);
  if (script.displayAfter) {
    std::weak_ptr<View> weak = weak_from_this();
    afterDelay(*script.displayAfter, [weak] {
      auto self = std::static_pointer_cast<LPMBannerAdView>(weak.lock());
      if (self && self->window()) self->fireDisplay();
    });
  }
}

void LPMBannerAdView::destroy() {
  bannerState().recorder.record("destroy", {{"adUnitId", adUnitId_}});
  destroyed_ = true;
  loading_ = false;
  info_.reset();
}

LPMAdInfo LPMBannerAdView::currentInfo() const {
  if (info_) return *info_;
  LPMAdInfo info;
  info.adUnitId = adUnitId_;
  return info;
}

bool LPMBannerAdView::finishPendingLoad() {
  if (!loading_) return false;
  endLoad();
  return true;
}

bool LPMBannerAdView::fireDisplay() {
  if (!info_ || destroyed_) return false;
  if (auto delegate = delegate_.lock()) delegate->didDisplayAdWithAdInfo(currentInfo());
  return true;
}

bool LPMBannerAdView::fireClick() {
  if (!info_ || destroyed_) return false;
  if (auto delegate = delegate_.lock()) delegate->didClickAdWithAdInfo(currentInfo());
  return true;
}

void LevelPlayBannerSandbox::setBannerSize(LPMAdSize size) {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  state.bannerSize = size;
}

void LevelPlayBannerSandbox::setDefaultScript(Script script) {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  state.defaultScript = std::move(script);
}

void LevelPlayBannerSandbox::setScript(const std::string& adUnitId, Script script) {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  state.scripts[adUnitId] = std::move(script);
}

LevelPlayBannerScript LevelPlayBannerSandbox::script(const std::string& adUnitId) {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  const auto found = state.scripts.find(adUnitId);
  return found == state.scripts.end() ? state.defaultScript : found->second;
}

std::shared_ptr<LPMBannerAdView> LevelPlayBannerSandbox::latestView(const std::string& adUnitId) {
  auto& state = bannerState();
  std::lock_guard lock(state.mutex);
  const auto found = state.latest.find(adUnitId);
  return found == state.latest.end() ? nullptr : found->second.lock();
}

bool LevelPlayBannerSandbox::finishPendingLoad(const std::string& adUnitId) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto view = latestView(adUnitId);
  return view && view->finishPendingLoad();
}

bool LevelPlayBannerSandbox::fireDisplay(const std::string& adUnitId) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto view = latestView(adUnitId);
  return view && view->fireDisplay();
}

bool LevelPlayBannerSandbox::fireClick(const std::string& adUnitId) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto view = latestView(adUnitId);
  return view && view->fireClick();
}

CallRecorder& LevelPlayBannerSandbox::recorder() { return bannerState().recorder; }

void LevelPlayBannerSandbox::reset() {
  auto& state = bannerState();
  state.recorder.clear();
  std::lock_guard lock(state.mutex);
  state.bannerSize = LPMAdSize{320, 50};
  state.defaultScript = LevelPlayBannerScript{};
  state.scripts.clear();
  state.latest.clear();
}

}  // namespace orvane::platform::vendors::levelplay
