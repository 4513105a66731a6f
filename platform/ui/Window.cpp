#include "platform/ui/Window.h"

#include <utility>

#include "platform/system/Screen.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

Window::Window(const std::shared_ptr<WindowScene>& scene) : Window() {
  scene_ = scene;
  sceneGiven_ = scene != nullptr;
}

std::shared_ptr<Window> Window::window() const {
  return std::const_pointer_cast<Window>(
      std::static_pointer_cast<const Window>(weak_from_this().lock()));
}

void Window::setWindowScene(const std::shared_ptr<WindowScene>& scene) {
  checkMainThread("setWindowScene");
  scene_ = scene;
  sceneGiven_ = sceneGiven_ || scene != nullptr;
  ApplicationWindows::didChangeScene(window());
}

void Window::setRootViewController(std::shared_ptr<ViewController> viewController) {
  checkMainThread("setRootViewController");
  if (viewController == rootViewController_) return;
  if (rootViewController_) {
    if (auto former = rootViewController_->viewIfLoaded()) former->removeFromSuperview();
  }
  rootViewController_ = std::move(viewController);
  if (!rootViewController_) return;
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  // Behind what the window already shows (presented controllers).
  insertSubview(view, 0);
}

void Window::setWindowLevel(double level) {
  checkMainThread("setWindowLevel");
  windowLevel_ = level;
}

void Window::setHidden(bool hidden) {
  View::setHidden(hidden);
  if (!hidden) ApplicationWindows::didShow(window());
}

void Window::makeKeyAndVisible() {
  checkMainThread("makeKeyAndVisible");
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  checkMainThread("makeKeyWindow");
  ApplicationWindows::makeKey(window());
}

bool Window::isKeyWindow() const {
  auto key = ApplicationWindows::keyWindow();
  return key && key.get() == this;
}

void Window::layoutSubviews() {
  View::layoutSubviews();
  if (rootViewController_) {
    if (auto view = rootViewController_->viewIfLoaded(); view && view->superview().get() == this) {
      view->setFrame(bounds());
    }
  }
}

}  // namespace orvane::platform::ui
