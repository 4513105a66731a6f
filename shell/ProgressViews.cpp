#include "shell/ProgressViews.h"

#include <string>

#include "platform/base/NamedClass.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

namespace {

using platform::ui::ProgressHUD;
using platform::ui::ProgressHUDClass;
using platform::ui::View;

constexpr int kPurchaseStyle = 2;
constexpr int kRestoreStyle = 0;
constexpr int kInteractionType = 1;
// Flexible width and height; all four margins flexible.
constexpr unsigned kMaskAutoresizing = 18;
constexpr unsigned kSpinnerAutoresizing = 45;

void setText(ProgressHUD& hud, const std::string& text) {
  if (!hud.respondsToSelector("textLabel")) return;
  if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(hud.textLabel())) {
    label->setText(text);
  }
}

// A HUD of the style, set up and shown in the window; none without the HUD class.
std::shared_ptr<ProgressHUD> makeHUD(int style, const std::string& text,
                                     const std::shared_ptr<platform::ui::Window>& window,
                                     bool dimmedBox) {
  auto hud = ProgressHUDClass::makeNamed(ProgressHUD::kClassName, style);
  if (!hud) return nullptr;
  if (hud->respondsToSelector("setInteractionType:")) hud->setInteractionType(kInteractionType);
  if (dimmedBox && hud->respondsToSelector("HUDView")) {
    if (auto box = hud->HUDView()) box->setAlpha(0.9);
  }
  setText(*hud, text);
  if (hud->respondsToSelector("showInView:")) hud->showInView(window);
  return hud;
}

void dismiss(const std::shared_ptr<ProgressHUD>& hud) {
  if (hud && hud->respondsToSelector("dismiss")) hud->dismiss();
}

}  // namespace

std::shared_ptr<platform::ui::Window> ProgressViews::keyWindow() {
  for (const auto& scene : platform::ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != platform::ui::SceneActivationState::ForegroundActive) continue;
    auto windows = scene->windows();
    return windows.empty() ? nullptr : windows.front();
  }
  return nullptr;
}

void ProgressViews::showPurchaseProgressView() {
  ORVANE_ASSERT_MAIN_THREAD();
  // Only one purchase view at a time: an older one would stay up for ever.
  dismissPurchaseProgressView();
  auto window = keyWindow();
  if (!window) return;
  if (auto hud = makeHUD(kPurchaseStyle, "正在购买...", window, false)) {
    purchaseHUD_ = hud;
  } else {
    auto mask = std::make_shared<View>(window->bounds());
    mask->setBackgroundColor(platform::ui::Color::black().withAlphaComponent(0.4));
    mask->setUserInteractionEnabled(true);
    mask->setAutoresizingMask(kMaskAutoresizing);
    auto spinner = std::make_shared<platform::ui::ActivityIndicatorView>(
        platform::ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter({mask->bounds().midX(), mask->bounds().midY()});
    spinner->setAutoresizingMask(kSpinnerAutoresizing);
    spinner->startAnimating();
    mask->addSubview(spinner);
    window->addSubview(mask);
    purchaseMask_ = mask;
    purchaseSpinner_ = spinner;
  }
  // The purchase may never report back; the view must not stay up for ever.
  auto weak = weak_from_this();
  purchaseTimeout_ = platform::dispatch::mainQueue().after(kPurchaseViewTimeout, [weak] {
    auto self = weak.lock();
    if (!self) return;
    KVLogUtils::warning(KVLogTagIAP,
                        "purchase progress view dismissed after %ld s without a result",
                        static_cast<long>(kPurchaseViewTimeout.count()));
    self->dismissPurchaseProgressView();
  });
}

void ProgressViews::dismissPurchaseProgressView() {
  ORVANE_ASSERT_MAIN_THREAD();
  purchaseTimeout_.cancel();
  dismiss(purchaseHUD_);
  purchaseHUD_.reset();
  if (purchaseMask_) {
    if (purchaseSpinner_) purchaseSpinner_->stopAnimating();
    purchaseMask_->removeFromSuperview();
  }
  purchaseMask_.reset();
  purchaseSpinner_.reset();
}

uint64_t ProgressViews::showRestoreProgressView() {
  ORVANE_ASSERT_MAIN_THREAD();
  const uint64_t token = ++restoreToken_;
  restoreTimeout_.cancel();
  dismiss(restoreHUD_);
  restoreHUD_.reset();
  restoreOutcome_ = RestoreOutcome::None;
  restoreMinimumShown_ = false;
  auto window = keyWindow();
  if (!window) return token;
  restoreHUD_ = makeHUD(kRestoreStyle, "Restoring...", window, true);
  if (!restoreHUD_) return token;
  auto weak = weak_from_this();
  platform::dispatch::mainQueue().after(kRestoreMinimumDisplay, [weak, token] {
    if (auto self = weak.lock()) self->restoreMinimumDisplayReached(token);
  });
  // The restore may never report back; the view must not stay up for ever.
  restoreTimeout_ = platform::dispatch::mainQueue().after(kPurchaseViewTimeout, [weak, token] {
    auto self = weak.lock();
    if (!self || token != self->restoreToken_ || !self->restoreHUD_) return;
    KVLogUtils::warning(KVLogTagIAP, "restore progress view dismissed after %ld s without a result",
                        static_cast<long>(kPurchaseViewTimeout.count()));
    self->dismissRestoreProgressView(token);
  });
  return token;
}

void ProgressViews::restoreSucceeded() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!restoreHUD_ || restoreOutcome_ != RestoreOutcome::None) return;
  restoreOutcome_ = RestoreOutcome::Succeeded;
  restoreTimeout_.cancel();
  if (restoreMinimumShown_) applyRestoreOutcome();
}

void ProgressViews::restoreFailed() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!restoreHUD_ || restoreOutcome_ != RestoreOutcome::None) return;
  restoreOutcome_ = RestoreOutcome::Failed;
  restoreTimeout_.cancel();
  if (restoreMinimumShown_) applyRestoreOutcome();
}

void ProgressViews::restoreMinimumDisplayReached(uint64_t token) {
  if (token != restoreToken_ || !restoreHUD_) return;
  restoreMinimumShown_ = true;
  applyRestoreOutcome();
}

void ProgressViews::applyRestoreOutcome() {
  switch (restoreOutcome_) {
    case RestoreOutcome::Succeeded:
      showRestoreSuccess(restoreToken_);
      break;
    case RestoreOutcome::Failed:
      dismissRestoreProgressView(restoreToken_);
      break;
    case RestoreOutcome::None:
      break;
  }
}

void ProgressViews::showRestoreSuccess(uint64_t token) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (token != restoreToken_ || !restoreHUD_) return;
  restoreTimeout_.cancel();
  auto indicator = platform::NamedClass<View>::makeNamed(
      platform::ui::ProgressHUDSuccessIndicatorView::kClassName);
  if (indicator && restoreHUD_->respondsToSelector("setIndicatorView:")) {
    restoreHUD_->setIndicatorView(indicator);
  }
  setText(*restoreHUD_, "restore successful");
  auto weak = weak_from_this();
  platform::dispatch::mainQueue().after(kRestoreDismissDelay, [weak, token] {
    if (auto self = weak.lock()) self->dismissRestoreProgressView(token);
  });
}

void ProgressViews::dismissRestoreProgressView(uint64_t token) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (token != restoreToken_ || !restoreHUD_) return;
  restoreTimeout_.cancel();
  dismiss(restoreHUD_);
  restoreHUD_.reset();
}

}  // namespace orvane::shell
