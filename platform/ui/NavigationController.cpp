#include "platform/ui/NavigationController.h"

#include <utility>

#include "platform/system/Screen.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Transition.h"

namespace orvane::platform::ui {

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root) {
  auto navigation = std::make_shared<NavigationController>();
  if (navigation->accepts(root)) {
    root->parent_ = navigation;
    navigation->stack_.push_back(std::move(root));
  }
  return navigation;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto presented = presentedViewController();
  if (!presented) return topViewController();
  while (auto above = presented->presentedViewController()) presented = above;
  return presented;
}

bool NavigationController::accepts(const std::shared_ptr<ViewController>& viewController) const {
  if (!viewController) {
    logUIWarning("Application tried to push a nil view controller on " + className());
    return false;
  }
  const std::string name = viewController->className();
  if (std::dynamic_pointer_cast<NavigationController>(viewController)) {
    logUIWarning("Pushing a navigation controller is not supported: " + name);
    return false;
  }
  if (viewController->parentViewController() || viewController->presentingViewController() ||
      viewController->isOnScreen()) {
    logUIWarning("Pushing a view controller that is already shown is not supported: " + name);
    return false;
  }
  return true;
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& viewController,
                                              bool animated) {
  checkMainThread("pushViewController");
  if (!accepts(viewController)) return;
  auto former = topViewController();
  viewController->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
  stack_.push_back(viewController);
  showTop(former);
  TransitionLog::record({Transition::Kind::Push, former ? former->className() : className(),
                         viewController->className(), animated});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  checkMainThread("popViewControllerAnimated");
  if (stack_.size() < 2) return nullptr;
  auto popped = std::move(stack_.back());
  stack_.pop_back();
  popped->parent_.reset();
  showTop(popped);
  TransitionLog::record(
      {Transition::Kind::Pop, popped->className(), topViewController()->className(), animated});
  return popped;
}

void NavigationController::loadView() {
  setView(std::make_shared<View>(Screen::mainScreen().bounds()));
  showTop(nullptr);
}

// Only the top controller's view is in the container.
void NavigationController::showTop(const std::shared_ptr<ViewController>& former) {
  showChildView(former, topViewController());
}

}  // namespace orvane::platform::ui
