/*
 * Plays the life of a full-screen ad, with the unit's scripts deciding how loads and shows end.
 * loadAd() marks a load as under way and endLoad() turns it into a loaded ad or an error; showAd()
 * moves the loaded ad to the shown one, and display() and fireHide() report and clear it. The ad's
 * own steps are queued through onMain(), while the sandbox calls finishPendingLoad() and the fire
 * methods directly. State is changed before the delegate hears of it, so a callback sees the ad as
 * it now stands.
 */
#include "platform/vendors/max/MaxFullscreenAd.h"

#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

MaxFullscreenAd::MaxFullscreenAd(std::string className, MAAdFormat format,
                                 std::string adUnitIdentifier)
    : className_(std::move(className)),
      format_(std::move(format)),
      adUnitIdentifier_(std::move(adUnitIdentifier)) {}

// Call it once a shared_ptr owns the object: inside the constructor weak_from_this() would still
// be empty.
void MaxFullscreenAd::recordCreation() {
  vendor().recorder().record("createAd",
                             {{"class", className_}, {"adUnitIdentifier", adUnitIdentifier_}});
  if (auto run = vendor().run()) run->latestAds[adUnitIdentifier_] = weak_from_this();
}

void MaxFullscreenAd::setExtraParameterForKey(const std::string& key,
                                              const std::optional<std::string>& value) {
  vendor().recorder().record("setAdExtraParameter",
                             {{"class", className_},
                              {"adUnitIdentifier", adUnitIdentifier_},
                              {"key", key},
                              {"value", value ? Json(*value) : Json(nullptr)}});
  if (value) {
    extraParameters_[key] = *value;
  } else {
    extraParameters_.erase(key);
  }
}

std::optional<std::string> MaxFullscreenAd::extraParameter(const std::string& key) const {
  auto found = extraParameters_.find(key);
  if (found == extraParameters_.end()) return std::nullopt;
  return found->second;
}

void MaxFullscreenAd::onMain(std::function<void(MaxFullscreenAd&)> work,
                             std::optional<std::chrono::nanoseconds> delay) {
  // The task holds the ad weakly: queued work neither keeps a dropped ad alive nor runs on it.
  dispatch::Task task = [weak = weak_from_this(), work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  };
  if (delay && *delay > std::chrono::nanoseconds::zero()) {
    dispatch::mainQueue().after(*delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

void MaxFullscreenAd::loadAd() {
  vendor().recorder().record("loadAd",
                             {{"class", className_}, {"adUnitIdentifier", adUnitIdentifier_}});
  // Loading makes this ad the one the sandbox reaches for the unit, even if another was made
  // later. Ignored loads count too, as the check for a load under way comes after.
  if (auto run = vendor().run()) run->latestAds[adUnitIdentifier_] = weak_from_this();
  if (loading_) return;
  loading_ = true;
  loadedAd_.reset();
  // Ties the timer to its load. If load 1 is finished by hand and load 2 starts before the first
  // timer fires, that timer carries 1 against 2 and does nothing.
  const uint64_t generation = ++loadGeneration_;
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
  if (!script.delay) return;  // answered only by finishPendingLoad()
  onMain(
      [generation](MaxFullscreenAd& ad) {
        if (ad.loading_ && ad.loadGeneration_ == generation) ad.endLoad();
      },
      script.delay);
}

void MaxFullscreenAd::finishPendingLoad() {
  if (loading_) endLoad();
}

void MaxFullscreenAd::endLoad() {
  loading_ = false;
  // Read afresh, so a script changed during the wait decides the outcome; the delay was fixed when
  // the load began.
  const MaxLoadScript script = detail::loadScriptFor(adUnitIdentifier_);
  auto delegate = adDelegate();
  if (script.error) {
    if (delegate) delegate->didFailToLoadAdForAdUnitIdentifier(adUnitIdentifier_, *script.error);
    return;
  }
  loadedAd_ = MAAd{format_,        adUnitIdentifier_, script.networkName,
                   script.revenue, script.placement,  script.creativeIdentifier};
  if (delegate) delegate->didLoadAd(*loadedAd_);
}

MAAd MaxFullscreenAd::currentAd() const {
  // The shown ad comes first because another may load while it is up; clicks and rewards belong to
  // the one on screen. With neither, the ad carries just format and unit.
  if (shownAd_) return *shownAd_;
  if (loadedAd_) return *loadedAd_;
  MAAd ad;
  ad.format = format_;
  ad.adUnitIdentifier = adUnitIdentifier_;
  return ad;
}

void MaxFullscreenAd::showAd() {
  vendor().recorder().record("showAd",
                             {{"class", className_}, {"adUnitIdentifier", adUnitIdentifier_}});
  if (!isReady()) {
    const MAAd ad = currentAd();
    onMain([ad](MaxFullscreenAd& self) {
      if (auto delegate = self.adDelegate()) {
        delegate->didFailToDisplayAd(ad, MAError{kNotReadyErrorCode, "Ad not ready"});
      }
    });
    return;
  }
  const MAAd ad = *loadedAd_;
  // Spent here and not in display(), so a second showAd() before the queue runs already fails as
  // not ready.
  loadedAd_.reset();
  shownAd_ = ad;
  showing_ = true;
  onMain([ad](MaxFullscreenAd& self) { self.display(ad); });
}

void MaxFullscreenAd::display(const MAAd& ad) {
  if (!showing_) return;  // hidden by the sandbox before it appeared
  const MaxShowScript script = detail::showScriptFor(adUnitIdentifier_);
  if (script.displayError) {
    showing_ = false;
    shownAd_.reset();
    if (auto delegate = adDelegate()) delegate->didFailToDisplayAd(ad, *script.displayError);
    return;
  }
  if (auto delegate = adDelegate()) delegate->didDisplayAd(ad);
  // The order of these steps is the order of callbacks: display, revenue, click, reward. The hide
  // goes through the queue even at zero delay, so it comes after them.
  if (script.paysRevenue) firePaidRevenue();
  if (script.clicks) fireClick();
  if (script.rewards) fireReward(script.reward);
  if (script.hideAfter) {
    onMain([](MaxFullscreenAd& self) { self.fireHide(); }, script.hideAfter);
  }
}

void MaxFullscreenAd::fireClick() {
  if (auto delegate = adDelegate()) delegate->didClickAd(currentAd());
}

void MaxFullscreenAd::fireReward(const MAReward& reward) { deliverReward(currentAd(), reward); }

void MaxFullscreenAd::fireHide() {
  if (!showing_) return;
  // Taken before `shownAd_` is cleared; afterwards currentAd() would give a newly loaded or blank
  // ad.
  const MAAd ad = currentAd();
  showing_ = false;
  shownAd_.reset();
  if (auto delegate = adDelegate()) delegate->didHideAd(ad);
}

void MaxFullscreenAd::firePaidRevenue() {
  if (auto delegate = revenueDelegate_.lock()) delegate->didPayRevenueForAd(currentAd());
}

}  // namespace orvane::platform::vendors::max
