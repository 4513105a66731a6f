/*
 * A native loader starts a load in loadAd() and ends it in endLoad(), reached from a main-queue
 * task or from finishPendingLoad(). A successful load keeps the ad, which rendering and clicks
 * then require. Separate process-wide state holds the template switch and a weak reference to each
 * unit's newest loader. Its mutex guards only that state, not the fields of the loaders.
 */
#include "platform/vendors/max/MANativeAdLoader.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

namespace {

struct NativeState {
  std::mutex mutex;
  bool templateAvailable = true;
  std::map<std::string, std::weak_ptr<MANativeAdLoader>> latest;  // by unit
};

NativeState& nativeState() {
  // Built on first use and not deleted here, so the returned reference stays valid. The function
  // handed over calls reset(), which comes back through nativeState(), so it must not run before
  // this initialisation has finished.
  static auto* state =
      ProcessState::make<NativeState>("MAX native sandbox", [] { MaxNativeSandbox::reset(); });
  return *state;
}

Json unitOnly(const std::string& unit) { return {{"adUnitIdentifier", unit}}; }

}  // namespace

std::shared_ptr<MANativeAdView> MANativeAdView::loadNibNamed(const std::string& name) {
  // Null for any other name, and for the right one while the sandbox has the template switched
  // off.
  if (name != kNibName || !MaxNativeSandbox::templateAvailable()) return nullptr;
  return std::make_shared<MANativeAdView>();
}

MANativeAdLoader::MANativeAdLoader(Token, std::string adUnitIdentifier)
    : adUnitIdentifier_(std::move(adUnitIdentifier)) {}

std::shared_ptr<MANativeAdLoader> MANativeAdLoader::make(const std::string& adUnitIdentifier) {
  auto loader = std::make_shared<MANativeAdLoader>(Token{}, adUnitIdentifier);
  MaxSandbox::recorder().record("createNativeAdLoader", unitOnly(adUnitIdentifier));
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  // The newest loader of a unit replaces the earlier one as the sandbox's target; the caller still
  // has to keep it alive.
  state.latest[adUnitIdentifier] = loader;
  return loader;
}

void MANativeAdLoader::loadAd() {
  MaxSandbox::recorder().record("loadNativeAd", unitOnly(adUnitIdentifier_));
  if (loading_) return;
  loading_ = true;
  // The earlier ad goes as soon as a new load starts, so rendering and clicks answer false until
  // that load succeeds.
  loadedAd_.reset();
  // With load 1 finished by hand and load 2 under way, the task of load 1 still carries 1 while
  // the loader is at 2, so it cannot end the wrong load.
  const uint64_t generation = ++loadGeneration_;
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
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

void MANativeAdLoader::endLoad() {
  // Cleared first, so the delegate can start the next load from its callback.
  loading_ = false;
  // The outcome comes from the script as it stands now, which may have changed since loadAd() read
  // the delay.
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
  auto delegate = delegate_.lock();
  if (script.error) {
    if (delegate)
      delegate->didFailToLoadNativeAdForAdUnitIdentifier(adUnitIdentifier_, *script.error);
    return;
  }
  loadedAd_ = MAAd{{"NATIVE"},     adUnitIdentifier_, script.networkName,
                   script.revenue, script.placement,  script.creativeIdentifier};
  // No view comes with the ad; the receiver passes its own to renderNativeAdView().
  if (delegate) delegate->didLoadNativeAd(nullptr, *loadedAd_);
}

bool MANativeAdLoader::renderNativeAdView(const std::shared_ptr<MANativeAdView>& view,
                                          const MAAd& ad) {
  MaxSandbox::recorder().record("renderNativeAdView", unitOnly(adUnitIdentifier_));
  // The ad is matched by unit alone, so one kept from an earlier load of this unit is accepted as
  // long as some ad is loaded now.
  if (!view || !loadedAd_ || ad.adUnitIdentifier != adUnitIdentifier_) return false;
  view->setRenderedAdUnitIdentifier(adUnitIdentifier_);
  return true;
}

bool MANativeAdLoader::finishPendingLoad() {
  if (!loading_) return false;
  endLoad();
  return true;
}

bool MANativeAdLoader::fireClick() {
  if (!loadedAd_) return false;
  if (auto delegate = delegate_.lock()) delegate->didClickNativeAd(*loadedAd_);
  // True says that an ad was loaded, even if the delegate is gone and heard nothing.
  return true;
}

std::shared_ptr<MANativeAdLoader> MaxNativeSandbox::latestLoader(
    const std::string& adUnitIdentifier) {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  auto found = state.latest.find(adUnitIdentifier);
  // An entry outlives its loader, so a destroyed loader gives null just as an unknown unit does.
  return found == state.latest.end() ? nullptr : found->second.lock();
}

void MaxNativeSandbox::setTemplateAvailable(bool available) {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  state.templateAvailable = available;
}

bool MaxNativeSandbox::templateAvailable() {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  return state.templateAvailable;
}

void MaxNativeSandbox::reset() {
  auto& state = nativeState();
  std::lock_guard lock(state.mutex);
  state.templateAvailable = true;
  // Loaders still held by callers go on working, but latestLoader() no longer finds them.
  state.latest.clear();
}

}  // namespace orvane::platform::vendors::max
