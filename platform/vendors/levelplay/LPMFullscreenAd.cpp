/*
 * Runs the life of a full-screen ad from a sandbox script: load, show, play and close. loadAd()
 * and showAdWithViewController() record the call, read the script for the ad unit and post the
 * outcome to the main queue, where the notify methods pass it to the subclass. Posted tasks hold
 * the ad weakly, so an ad that is released early simply stops reporting. ready_ opens the way to a
 * show, and loaded_ keeps the info that the show reports.
 */
#include "platform/vendors/levelplay/LPMFullscreenAd.h"

#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/levelplay/LevelPlayAdState.h"

namespace orvane::platform::vendors::levelplay {

namespace {

using detail::adVendor;

// The full-screen ad as LevelPlay presents it.
class LPMFullscreenAdViewController : public ui::ViewController {
 public:
  std::string className() const override { return "LPMFullscreenAdViewController"; }
};

// A zero delay still goes through the queue, so callbacks do not run inside the call that caused
// them.
void later(dispatch::Duration delay, dispatch::Task task) {
  if (delay > dispatch::Duration::zero()) {
    dispatch::mainQueue().after(delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

}  // namespace

LPMFullscreenAd::LPMFullscreenAd(std::string adUnitId, std::string format)
    : adUnitId_(std::move(adUnitId)), format_(std::move(format)) {}

LPMAdInfo LPMFullscreenAd::infoFor(const LevelPlayAdScript& script,
                                   const std::optional<std::string>& placement) const {
  LPMAdInfo info;
  info.adUnitId = adUnitId_;
  info.adUnitName = adUnitId_;
  info.adFormat = format_;
  info.adNetwork = script.adNetwork;
  info.instanceId = script.instanceId;
  info.instanceName = script.instanceName;
  info.revenue = script.revenue;
  info.precision = "BID";
  info.auctionId = script.auctionId;
  info.placementName = placement;
  return info;
}

void LPMFullscreenAd::loadAd() {
  // Recorded before the loading check, so a load that is ignored still counts as a call.
  adVendor().recorder().record("loadAd", {{"adUnitId", adUnitId_}, {"format", format_}});
  if (loading_) return;
  loading_ = true;
  // A new load withdraws an ad that was ready; until it ends, a show fails as not ready.
  ready_ = false;
  const LevelPlayAdScript script = LevelPlayAdSandbox::script(adUnitId_);
  // The task carries its own copy of the script, so changing the sandbox's script during the delay
  // does not alter this load.
  later(script.loadDelay, [weak = weak_from_this(), script] {
    if (auto self = weak.lock()) self->finishLoad(script);
  });
}

void LPMFullscreenAd::finishLoad(const LevelPlayAdScript& script) {
  // State is settled before the delegate hears of it, so a callback may start the next load or
  // show the ad at once.
  loading_ = false;
  if (script.loadError) {
    loaded_.reset();
    notifyLoadFailed(adUnitId_, *script.loadError);
    return;
  }
  ready_ = true;
  loaded_ = infoFor(script, std::nullopt);
  notifyLoaded(*loaded_);
}

void LPMFullscreenAd::showAdWithViewController(
    const std::shared_ptr<ui::ViewController>& viewController,
    const std::optional<std::string>& placementName) {
  adVendor().recorder().record(
      "showAd", {{"adUnitId", adUnitId_},
                 {"format", format_},
                 {"placementName", placementName.value_or("")},
                 {"viewController", viewController ? viewController->className() : ""}});
  const LevelPlayAdScript script = LevelPlayAdSandbox::script(adUnitId_);
  // Without a loaded ad the info is built from the script, so a failed show still has something to
  // report.
  LPMAdInfo info = loaded_ ? *loaded_ : infoFor(script, std::nullopt);
  info.placementName = placementName;
  std::optional<Error> failure;
  // The order picks the error: an ad that is not ready and has no controller reports
  // kLPMErrorShowNotReady. These failures return before ready_ is cleared, so a ready ad can be
  // shown again.
  if (!ready_) {
    failure = LPMError(kLPMErrorShowNotReady, "Show failed: ad not ready");
  } else if (!viewController) {
    failure = LPMError(kLPMErrorShowNoViewController, "Show failed: no view controller");
  } else {
    failure = script.displayError;
  }
  if (failure) {
    later({}, [weak = weak_from_this(), info, error = *failure] {
      if (auto self = weak.lock()) self->notifyDisplayFailed(info, error);
    });
    return;
  }
  // The ad is used up by its show.
  ready_ = false;
  loaded_.reset();
  auto adUI = std::make_shared<LPMFullscreenAdViewController>();
  adUI->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  viewController->presentViewController(adUI, false);
  if (auto run = adVendor().run()) run->adController = adUI;
  // play() starts only after the displayed event, which keeps click, reward and close behind it
  // even when playDuration is zero.
  later({}, [weak = weak_from_this(), script, info, ui = std::weak_ptr<ui::ViewController>(adUI)] {
    if (auto self = weak.lock()) {
      self->notifyDisplayed(info);
      self->play(script, info, ui);
    }
  });
}

void LPMFullscreenAd::play(const LevelPlayAdScript& script, const LPMAdInfo& info,
                           const std::weak_ptr<ui::ViewController>& adUI) {
  later(script.playDuration, [weak = weak_from_this(), script, info, adUI] {
    auto self = weak.lock();
    if (!self) return;
    if (script.click) self->notifyClicked(info);
    if (script.reward) self->notifyRewarded(info, LPMReward{});
    // Without a scripted close the ad UI stays presented and no closed event follows.
    if (!script.close) return;
    auto controller = adUI.lock();
    // The UI may already be gone or dismissed by now; the closed event is sent all the same.
    if (controller && controller->presentingViewController()) {
      controller->dismissViewControllerAnimated(false);
    }
    self->notifyClosed(info);
  });
}

}  // namespace orvane::platform::vendors::levelplay
