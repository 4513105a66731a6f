#include "platform/ui/TabBarController.h"

#include <algorithm>
#include <utility>

#include "platform/system/Screen.h"
#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

void TabBarController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> viewControllers) {
  checkMainThread("setViewControllers");
  showChildView(selectedViewController(), nullptr);
  for (auto& tab : tabs_) tab->parent_.reset();

  tabs_.clear();
  auto self = std::static_pointer_cast<ViewController>(shared_from_this());
  for (auto& each : viewControllers) {
    if (!each || each->parentViewController() || each == self) continue;
    if (std::find(tabs_.begin(), tabs_.end(), each) != tabs_.end()) continue;
    each->parent_ = self;
    tabs_.push_back(std::move(each));
  }
  if (tabs_.empty()) {
    selected_ = kNotFound;
  } else if (selected_ >= tabs_.size()) {
    selected_ = 0;
  }
  showSelected(nullptr);
}

void TabBarController::setSelectedIndex(size_t index) {
  checkMainThread("setSelectedIndex");
  if (index >= tabs_.size() || index == selected_) return;
  auto former = selectedViewController();
  selected_ = index;
  showSelected(former);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(
    const std::shared_ptr<ViewController>& viewController) {
  auto it = std::find(tabs_.begin(), tabs_.end(), viewController);
  if (it != tabs_.end()) setSelectedIndex(static_cast<size_t>(it - tabs_.begin()));
}

void TabBarController::loadView() {
  setView(std::make_shared<View>(Screen::mainScreen().bounds()));
  showSelected(nullptr);
}

void TabBarController::showSelected(const std::shared_ptr<ViewController>& former) {
  showChildView(former, selectedViewController());
}

}  // namespace orvane::platform::ui
