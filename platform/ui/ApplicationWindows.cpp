#include "platform/ui/ApplicationWindows.h"

#include <algorithm>
#include <utility>

#include "platform/base/SharedInstance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace orvane::platform::ui {

namespace {

struct WindowList : SharedInstance<WindowList> {
  std::vector<std::weak_ptr<Window>> shown;  // in the order first shown
  std::weak_ptr<Window> key;
};

}  // namespace

void ApplicationWindows::didShow(const std::shared_ptr<Window>& window) {
  if (!window) return;
  auto list = WindowList::shared();
  auto& shown = list->shown;
  shown.erase(std::remove_if(shown.begin(), shown.end(),
                             [](const std::weak_ptr<Window>& each) { return each.expired(); }),
              shown.end());
  for (const auto& each : shown) {
    if (each.lock() == window) return;
  }
  shown.push_back(window);
}

void ApplicationWindows::makeKey(const std::shared_ptr<Window>& window) {
  if (!window) return;
  didShow(window);
  WindowList::shared()->key = window;
}

std::vector<std::shared_ptr<Window>> ApplicationWindows::windows() {
  std::vector<std::shared_ptr<Window>> visible;
  auto list = WindowList::existing();
  if (!list) return visible;
  for (const auto& each : list->shown) {
    if (auto window = each.lock(); window && !window->isHidden()) visible.push_back(window);
  }
  std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
    return a->windowLevel() < b->windowLevel();
  });
  return visible;
}

std::shared_ptr<Window> ApplicationWindows::keyWindow() {
  auto list = WindowList::existing();
  if (!list) return nullptr;
  auto key = list->key.lock();
  return key && !key->isHidden() ? key : nullptr;
}

std::shared_ptr<ViewController> ApplicationWindows::topMostViewController() {
  auto window = keyWindow();
  if (!window) {
    auto visible = windows();
    if (!visible.empty()) window = visible.front();
  }
  return window ? topMostViewController(window->rootViewController()) : nullptr;
}

std::shared_ptr<ViewController> ApplicationWindows::topMostViewController(
    std::shared_ptr<ViewController> from) {
  auto current = std::move(from);
  while (current) {
    if (auto presented = current->presentedViewController()) {
      current = std::move(presented);
    } else if (auto navigation = std::dynamic_pointer_cast<NavigationController>(current);
               navigation && navigation->topViewController()) {
      current = navigation->topViewController();
    } else {
      break;
    }
  }
  return current;
}

}  // namespace orvane::platform::ui
