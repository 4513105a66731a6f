#include "platform/ui/ViewController.h"

#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/system/Device.h"
#include "platform/system/Screen.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Window.h"

namespace orvane::platform::ui {

namespace {

void runLater(bool animated, ViewController::Completion task) {
  if (!task) return;
  if (animated) {
    dispatch::mainQueue().after(ViewController::kTransitionDuration, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

}  // namespace

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    checkMainThread("view");
    loadView();
    if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  checkMainThread("setView");
  view_ = std::move(view);
}

void ViewController::showChildView(const std::shared_ptr<ViewController>& former,
                                   const std::shared_ptr<ViewController>& shown) {
  if (!view_) return;
  if (former && former->view_) former->view_->removeFromSuperview();
  if (!shown) return;
  auto view = shown->view();
  view->setFrame(view_->bounds());
  view_->addSubview(view);
}

void ViewController::loadView() { view_ = std::make_shared<View>(Screen::mainScreen().bounds()); }

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent)) {
      return navigation;
    }
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent)) return tabs;
  }
  return nullptr;
}

bool ViewController::isSheet() const {
  return modalPresentationStyle_ == ModalPresentationStyle::Automatic ||
         modalPresentationStyle_ == ModalPresentationStyle::PageSheet ||
         modalPresentationStyle_ == ModalPresentationStyle::FormSheet;
}

std::shared_ptr<SheetPresentationController> ViewController::sheetPresentationController() {
  if (!isSheet()) return nullptr;
  if (!sheet_) sheet_ = std::make_shared<SheetPresentationController>();
  return sheet_;
}

std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
  if (modalPresentationStyle_ != ModalPresentationStyle::Popover) return nullptr;
  if (!popover_) popover_ = std::make_shared<PopoverPresentationController>();
  return popover_;
}

bool ViewController::isPopoverOnPad() const {
  return modalPresentationStyle_ == ModalPresentationStyle::Popover &&
         Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

Rect ViewController::presentedFrame(const Window& window) {
  if (isPopoverOnPad()) return popoverPresentationController()->frameInWindow(window.bounds());
  if (!isSheet()) return window.bounds();
  return sheetPresentationController()->frameInContainer(window.bounds(),
                                                         window.safeAreaInsets().top);
}

unsigned ViewController::supportedInterfaceOrientations() const {
  return Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? orientation::kAll
             : orientation::kAllButUpsideDown;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
  auto root = shared_from_this();
  while (auto parent = root->parentViewController()) root = parent;
  return root;
}

bool ViewController::isOnScreen() const { return view_ && view_->window(); }

void ViewController::presentViewController(const std::shared_ptr<ViewController>& viewController,
                                           bool animated, Completion completion) {
  checkMainThread("presentViewController");
  auto presenter = rootAncestor();
  if (!viewController || viewController == presenter) {
    logUIWarning("Application tried to present a nil or its own view controller modally");
    return;
  }
  const std::string name = viewController->className();
  if (presenter->presented_) {
    logUIWarning("Attempt to present " + name + " on " + presenter->className() +
                 " which is already presenting " + presenter->presented_->className());
    return;
  }
  if (presenter->transitioning_) {
    logUIWarning("Attempt to present " + name + " on " + presenter->className() +
                 " while a presentation is in progress");
    return;
  }
  if (!presenter->isOnScreen()) {
    logUIWarning("Attempt to present " + name + " on " + presenter->className() +
                 " whose view is not in the window hierarchy");
    return;
  }
  if (viewController->presentingViewController() || viewController->parentViewController() ||
      viewController->isOnScreen()) {
    logUIWarning("Application tried to present modally a view controller " + name +
                 " that is already presented or shown");
    return;
  }

  if (viewController->isPopoverOnPad() &&
      !viewController->popoverPresentationController()->sourceView()) {
    logUIWarning("UIPopoverPresentationController (" + name +
                 ") should have a non-nil sourceView or barButtonItem set before the "
                 "presentation occurs.");
    return;
  }

  auto window = presenter->view_->window();
  presenter->presented_ = viewController;
  viewController->presenting_ = presenter;
  auto view = viewController->view();
  view->setFrame(viewController->presentedFrame(*window));
  window->addSubview(view);
  TransitionLog::record({Transition::Kind::Present, presenter->className(), name, animated});

  if (!animated) {
    runLater(false, std::move(completion));
    return;
  }
  presenter->transitioning_ = true;
  const uint64_t number = ++presenter->transitionNumber_;
  runLater(true, [weak = std::weak_ptr<ViewController>(presenter), number,
                  completion = std::move(completion)] {
    if (auto presenter = weak.lock(); presenter && presenter->transitionNumber_ == number) {
      presenter->transitioning_ = false;
    }
    if (completion) completion();
  });
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
  checkMainThread("dismissViewControllerAnimated");
  auto self = rootAncestor();
  auto presenter = self->presented_ ? self : self->presentingViewController();
  if (!presenter || !presenter->presented_) {
    runLater(false, std::move(completion));
    return;
  }
  auto presented = presenter->presented_;
  TransitionLog::record(
      {Transition::Kind::Dismiss, presented->className(), presenter->className(), animated});

  if (!animated) {
    presenter->finishDismissal(presented);
    runLater(false, std::move(completion));
    return;
  }
  presenter->transitioning_ = true;
  const uint64_t number = ++presenter->transitionNumber_;
  runLater(true, [weak = std::weak_ptr<ViewController>(presenter), presented, number,
                  completion = std::move(completion)] {
    if (auto presenter = weak.lock()) {
      presenter->finishDismissal(presented);
      if (presenter->transitionNumber_ == number) presenter->transitioning_ = false;
    }
    if (completion) completion();
  });
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presented) {
  if (presented_ != presented) return;
  // Everything presented above goes with it.
  for (auto current = presented_; current; current = current->presented_) {
    if (current->view_) current->view_->removeFromSuperview();
  }
  auto current = std::move(presented_);
  while (current) {
    current->presenting_.reset();
    current = std::move(current->presented_);
  }
}

}  // namespace orvane::platform::ui
