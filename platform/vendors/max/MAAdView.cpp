/*
 * A banner load has two halves: loadAd() marks the view as loading and queues a main-queue task,
 * and endLoad() clears the mark, keeps the ad and tells the delegate. Either that task or the
 * sandbox's finishPendingLoad() ends a load, whichever comes first. The process run holds a weak
 * reference to each unit's newest view, and the sandbox's calls find their target through it.
 * Delegates are weak as well, so events for one that is gone are dropped.
 */
#include "platform/vendors/max/MAAdView.h"

#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

std::shared_ptr<MAAdView> MAAdView::make(const std::string& adUnitIdentifier,
                                         const MAAdFormat& format) {
  auto view = std::make_shared<MAAdView>(Token{}, adUnitIdentifier, format);
  vendor().recorder().record(
      "createAd",
      {{"class", "MAAdView"}, {"adUnitIdentifier", adUnitIdentifier}, {"format", format.label}});
  // A second view for the same unit takes the first one's place here. The reference does not keep
  // the view alive; the caller must.
  if (auto run = vendor().run()) run->latestAdViews[adUnitIdentifier] = view;
  return view;
}

MAAdView::MAAdView(Token, std::string adUnitIdentifier, MAAdFormat format)
    : adUnitIdentifier_(std::move(adUnitIdentifier)), format_(std::move(format)) {}

void MAAdView::record(const char* call) const {
  vendor().recorder().record(call,
                             {{"class", "MAAdView"}, {"adUnitIdentifier", adUnitIdentifier_}});
}

void MAAdView::setExtraParameterForKey(const std::string& key,
                                       const std::optional<std::string>& value) {
  vendor().recorder().record("setAdExtraParameter",
                             {{"class", "MAAdView"},
                              {"adUnitIdentifier", adUnitIdentifier_},
                              {"key", key},
                              {"value", value ? Json(*value) : Json(nullptr)}});
  if (value) {
    extraParameters_[key] = *value;
  } else {
    extraParameters_.erase(key);
  }
}

std::optional<std::string> MAAdView::extraParameter(const std::string& key) const {
  auto found = extraParameters_.find(key);
  if (found == extraParameters_.end()) return std::nullopt;
  return found->second;
}

void MAAdView::loadAd() {
  record("loadAd");
  // Checked after recording, so an ignored call still counts in the record.
  if (loading_) return;
  loading_ = true;
  // Tells this load's task from later loads. If load 1 is ended early by finishPendingLoad() and
  // load 2 begins, the old task finds loading_ true but generation 2 instead of 1, and does
  // nothing.
  const uint64_t generation = ++loadGeneration_;
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
  if (!script.delay) return;  // answered only by finishPendingLoad()
  // Weak, so a queued load does not keep a dropped view alive. The pointer is to the base View,
  // hence the cast back in the task.
  std::weak_ptr<View> weak = weak_from_this();
  dispatch::Task task = [weak, generation] {
    auto self = std::static_pointer_cast<MAAdView>(weak.lock());
    if (self && self->loading_ && self->loadGeneration_ == generation) self->endLoad();
  };
  if (*script.delay > std::chrono::nanoseconds::zero()) {
    dispatch::mainQueue().after(*script.delay, std::move(task));
  } else {
    // Even without a delay the load ends through the queue, so the delegate is not called from
    // inside loadAd().
    dispatch::mainQueue().async(std::move(task));
  }
}

void MAAdView::finishPendingLoad() {
  if (loading_) endLoad();
}

void MAAdView::endLoad() {
  // Cleared before the delegate is told, so that it can call loadAd() from its callback without
  // being ignored.
  loading_ = false;
  // Read again rather than kept from loadAd(): a script changed while the load was pending decides
  // the outcome.
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
  auto delegate = delegate_.lock();
  if (script.error) {
    if (delegate) delegate->didFailToLoadAdForAdUnitIdentifier(adUnitIdentifier_, *script.error);
    // A failed load leaves the ad of an earlier successful one in place.
    return;
  }
  loadedAd_ = MAAd{format_,        adUnitIdentifier_, script.networkName,
                   script.revenue, script.placement,  script.creativeIdentifier};
  if (delegate) delegate->didLoadAd(*loadedAd_);
}

MAAd MAAdView::currentAd() const {
  if (loadedAd_) return *loadedAd_;
  // Events can be fired before any load has succeeded; the ad then has just its unit and format,
  // with revenue 0.
  MAAd ad;
  ad.format = format_;
  ad.adUnitIdentifier = adUnitIdentifier_;
  return ad;
}

void MAAdView::startAutoRefresh() {
  record("startAutoRefresh");
  autoRefreshing_ = true;
}

void MAAdView::stopAutoRefresh() {
  record("stopAutoRefresh");
  autoRefreshing_ = false;
}

void MAAdView::fireClick() {
  if (auto delegate = delegate_.lock()) delegate->didClickAd(currentAd());
}

void MAAdView::fireHide() {
  if (auto delegate = delegate_.lock()) delegate->didHideAd(currentAd());
}

void MAAdView::firePaidRevenue() {
  if (auto delegate = revenueDelegate_.lock()) delegate->didPayRevenueForAd(currentAd());
}

std::shared_ptr<MAAdView> MAAdViewSandbox::latestView(const std::string& adUnitIdentifier) {
  auto run = vendor().run();
  if (!run) return nullptr;
  auto found = run->latestAdViews.find(adUnitIdentifier);
  // Null when no view was made for the unit in this run, and also when the view has since been
  // destroyed.
  return found == run->latestAdViews.end() ? nullptr : found->second.lock();
}

namespace {

// The local shared pointer keeps the view alive during the call, even if a callback drops its last
// other owner. True means that a view existed, not that a load was pending or that a delegate
// heard the event.
template <class Call>
bool onLatest(const std::string& adUnitIdentifier, Call call) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto view = MAAdViewSandbox::latestView(adUnitIdentifier);
  if (!view) return false;
  call(*view);
  return true;
}

}  // namespace

bool MAAdViewSandbox::finishPendingLoad(const std::string& adUnitIdentifier) {
  return onLatest(adUnitIdentifier, [](MAAdView& view) { view.finishPendingLoad(); });
}
bool MAAdViewSandbox::fireClick(const std::string& adUnitIdentifier) {
  return onLatest(adUnitIdentifier, [](MAAdView& view) { view.fireClick(); });
}
bool MAAdViewSandbox::fireHide(const std::string& adUnitIdentifier) {
  return onLatest(adUnitIdentifier, [](MAAdView& view) { view.fireHide(); });
}
bool MAAdViewSandbox::firePaidRevenue(const std::string& adUnitIdentifier) {
  return onLatest(adUnitIdentifier, [](MAAdView& view) { view.firePaidRevenue(); });
}

}  // namespace orvane::platform::vendors::max
