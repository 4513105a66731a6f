#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"

namespace orvane::platform::ui {
class ActivityIndicatorView;
class ProgressHUD;
class View;
class Window;
}  // namespace orvane::platform::ui

namespace orvane::shell {

// The two progress views the shell shows over the game, and their state for the process run. The
// progress HUD is looked up by class name ("ProgressHUD", with its success indicator
// "ProgressHUDSuccessIndicatorView"); each of its operations is used only when it responds. Views
// go into the key window: the first window of the first foreground-active scene. Main thread
// only.
//
// The purchase view: the HUD (style 2, "正在购买...") or, without the HUD class, a mask that
// swallows touches with a spinner; nothing without a key window. Showing one dismisses any view
// or mask already up; it goes when the purchase ends (dismissPurchaseProgressView) or, with a log
// line and no message, after kPurchaseViewTimeout.
//
// The restore view: the HUD (style 0, "Restoring..."), nothing without the HUD class or a key
// window. Each show takes a new token and makes the older view's timers stale. The view follows
// the restore's outcomes (restoreSucceeded, restoreFailed): the first success turns it into the
// success state and kRestoreDismissDelay later it goes; a failure takes it down; with neither it
// goes, with a log line, after kPurchaseViewTimeout. It stays up kRestoreMinimumDisplay at least:
// an outcome that comes sooner takes effect then.
class ProgressViews : public std::enable_shared_from_this<ProgressViews>,
                      public platform::SharedInstance<ProgressViews> {
 public:
  static constexpr auto kPurchaseViewTimeout = std::chrono::seconds(120);
  static constexpr auto kRestoreMinimumDisplay = std::chrono::seconds(3);
  static constexpr auto kRestoreDismissDelay = std::chrono::milliseconds(800);

  static ProgressViews& sharedInstance() { return ref(); }

  void showPurchaseProgressView();
  void dismissPurchaseProgressView();

  // The token of this restore view.
  uint64_t showRestoreProgressView();
  // Outcomes of the restore the view stands for; only the first counts.
  void restoreSucceeded();
  void restoreFailed();
  // The success state (indicator, "restore successful") of the view shown with `token`, while it
  // is still the restore view; nothing otherwise.
  void showRestoreSuccess(uint64_t token);
  // Dismisses the view shown with `token`, while it is still the restore view.
  void dismissRestoreProgressView(uint64_t token);
  uint64_t restoreToken() const { return restoreToken_; }

  // What is up, for tests and the tree dump.
  std::shared_ptr<platform::ui::ProgressHUD> purchaseProgressView() const { return purchaseHUD_; }
  std::shared_ptr<platform::ui::View> purchaseMask() const { return purchaseMask_; }
  std::shared_ptr<platform::ui::ActivityIndicatorView> purchaseSpinner() const {
    return purchaseSpinner_;
  }
  std::shared_ptr<platform::ui::ProgressHUD> restoreProgressView() const { return restoreHUD_; }

  // The first window of the first foreground-active scene; none when no scene is.
  static std::shared_ptr<platform::ui::Window> keyWindow();

 private:
  std::shared_ptr<platform::ui::ProgressHUD> purchaseHUD_;
  std::shared_ptr<platform::ui::View> purchaseMask_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> purchaseSpinner_;
  platform::dispatch::DelayedTask purchaseTimeout_;

  enum class RestoreOutcome { None, Succeeded, Failed };

  void restoreMinimumDisplayReached(uint64_t token);
  void applyRestoreOutcome();

  std::shared_ptr<platform::ui::ProgressHUD> restoreHUD_;
  uint64_t restoreToken_ = 0;
  RestoreOutcome restoreOutcome_ = RestoreOutcome::None;
  bool restoreMinimumShown_ = false;
  platform::dispatch::DelayedTask restoreTimeout_;
};

}  // namespace orvane::shell
