#include "platform/ui/WindowScene.h"

#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSceneDelegate.h"

namespace orvane::platform::ui {

std::vector<std::shared_ptr<Window>> WindowScene::windows() const {
  std::vector<std::shared_ptr<Window>> own;
  for (auto& window : ApplicationWindows::knownWindows()) {
    if (window->windowScene().get() == this) own.push_back(std::move(window));
  }
  return own;
}

std::shared_ptr<Window> WindowScene::keyWindow() const {
  auto key = keyWindow_.lock();
  return key && !key->isHidden() && key->windowScene().get() == this ? key : nullptr;
}

}  // namespace orvane::platform::ui
