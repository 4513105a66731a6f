#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

class NavigationController;

// A screen of the headless UI model (UIViewController). Owned by std::shared_ptr (make it with
// std::make_shared); the presenting and parent controllers are held weakly, the presented one
// strongly. Main thread only.
//
// Modal presentation follows the platform's rules:
// - A child (a controller inside a navigation stack) presents and dismisses through the root of
//   its containers, which becomes the presenting controller.
// - The presenter must be on screen (its view in a window), must not be presenting already and
//   must not be in an animated transition; the presented controller must not be on screen
//   already. A refused presentation logs a warning and never calls its completion.
// - Links change at once when presenting, and when dismissing at the end of the animation;
//   completions run on the main queue, after kTransitionDuration when animated, else on the next
//   turn.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  using Completion = std::function<void()>;

  static constexpr std::chrono::milliseconds kTransitionDuration{350};

  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The original class name.
  virtual std::string className() const { return "UIViewController"; }

  // Loads the view on first use: loadView(), then viewDidLoad().
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  // The nearest navigation controller among the parents.
  std::shared_ptr<NavigationController> navigationController() const;

  void presentViewController(
      std::shared_ptr<ViewController> viewController, bool animated,
      Completion completion = {});  // presentViewController:animated:completion:
  // Dismisses what this controller (or its containers' root) presented, with everything above
  // it; on a presented controller that presents nothing, asks its presenter. With nothing to
  // dismiss the completion still runs.
  void dismissViewControllerAnimated(
      bool animated, Completion completion = {});  // dismissViewControllerAnimated:completion:

  // Whether an animated presentation or dismissal from this controller is under way.
  bool isTransitioning() const { return transitioning_; }

 protected:
  // Makes the view; the default is a plain view the size of the main screen.
  virtual void loadView();
  virtual void viewDidLoad() {}

 private:
  friend class NavigationController;

  // The outermost container: this controller unless it is a child.
  std::shared_ptr<ViewController> rootAncestor();
  bool isOnScreen() const;
  void finishDismissal(const std::shared_ptr<ViewController>& presented);

  std::shared_ptr<View> view_;
  std::optional<std::string> title_;
  std::weak_ptr<ViewController> parent_;
  std::weak_ptr<ViewController> presenting_;
  std::shared_ptr<ViewController> presented_;
  bool transitioning_ = false;
  uint64_t transitionNumber_ = 0;
};

}  // namespace orvane::platform::ui
