#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

// A stack of controllers, the top one on screen (UINavigationController). Its children's parent
// is this controller. Pushing null, a navigation controller, or a controller already in a stack,
// presented or on screen is refused with a warning. Every push and pop is recorded in the
// TransitionLog with its animated flag; the stack changes at once. Main thread only.
class NavigationController : public ViewController {
 public:
  // initWithRootViewController:
  static std::shared_ptr<NavigationController> withRootViewController(
      std::shared_ptr<ViewController> root);

  std::string className() const override { return "UINavigationController"; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  // What is on screen: the top of what is presented over this controller, else the top of the
  // stack.
  std::shared_ptr<ViewController> visibleViewController() const;

  void pushViewController(const std::shared_ptr<ViewController>& viewController,
                          bool animated);  // pushViewController:animated:
  // The popped controller; none at the root.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);

 protected:
  void loadView() override;

 private:
  bool accepts(const std::shared_ptr<ViewController>& viewController) const;
  void showTop(const std::shared_ptr<ViewController>& former);

  std::vector<std::shared_ptr<ViewController>> stack_;
};

}  // namespace orvane::platform::ui
