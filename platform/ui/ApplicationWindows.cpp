#include "platform/ui/ApplicationWindows.h"

#include <algorithm>
#include <utility>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UIRunState.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

namespace orvane::platform::ui {

namespace {

using detail::existingRunState;
using detail::runState;
using detail::TrackedTouch;
using detail::UIRunState;

bool isConnected(const UIRunState& state, const std::shared_ptr<WindowScene>& scene) {
  return std::find(state.scenes.begin(), state.scenes.end(), scene) != state.scenes.end();
}

// A window of a scene is the application's while the scene is connected.
bool counts(const UIRunState& state, const Window& window) {
  if (!window.hasBeenGivenScene()) return true;
  auto scene = window.windowScene();
  return scene && isConnected(state, scene);
}

std::vector<std::shared_ptr<Window>> living(const UIRunState& state) {
  std::vector<std::shared_ptr<Window>> windows;
  for (const auto& each : state.shownWindows) {
    if (auto window = each.lock()) windows.push_back(std::move(window));
  }
  return windows;
}

void remember(const std::shared_ptr<Window>& window) {
  if (!window) return;
  auto state = runState();
  auto& shown = state->shownWindows;
  std::erase_if(shown, [](const std::weak_ptr<Window>& each) { return each.expired(); });
  for (const auto& each : shown) {
    if (each.lock() == window) return;
  }
  shown.push_back(window);
}

Touch cancelled(Touch touch) {
  touch.phase = TouchPhase::Cancelled;
  return touch;
}

TrackedTouch track(const std::shared_ptr<View>& view) {
  TrackedTouch tracked;
  tracked.view = view;
  for (auto each = view; each; each = each->superview()) {
    for (const auto& recognizer : each->gestureRecognizers()) {
      if (recognizer->isEnabled()) tracked.recognizers.push_back(recognizer);
    }
  }
  return tracked;
}

void deliverToView(View& view, const Touch& touch, const Event& event) {
  const std::vector<Touch> touches{touch};
  switch (touch.phase) {
    case TouchPhase::Began:
      view.touchesBegan(touches, event);
      break;
    case TouchPhase::Moved:
      view.touchesMoved(touches, event);
      break;
    case TouchPhase::Ended:
      view.touchesEnded(touches, event);
      break;
    case TouchPhase::Cancelled:
      view.touchesCancelled(touches, event);
      break;
    case TouchPhase::Stationary:
      break;
  }
}

void deliverTouch(const Touch& touch, const Event& event) {
  auto state = runState();
  if (touch.phase == TouchPhase::Began) {
    state->touches[touch.identifier] = track(ApplicationWindows::hitTest(touch.location));
  }
  auto it = state->touches.find(touch.identifier);
  if (it == state->touches.end()) return;
  const TrackedTouch tracked = it->second;
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
    state->touches.erase(it);
  }

  bool taken = false;
  for (const auto& weak : tracked.recognizers) {
    auto recognizer = weak.lock();
    if (!recognizer) continue;
    recognizer->handleTouch(touch);
    taken = taken || (recognizer->cancelsTouchesInView() && recognizer->hasRecognized());
  }
  auto view = tracked.view.lock();
  if (!view || tracked.cancelledInView) return;
  if (!taken) {
    deliverToView(*view, touch, event);
    return;
  }
  if (auto still = state->touches.find(touch.identifier); still != state->touches.end()) {
    still->second.cancelledInView = true;
  }
  view->touchesCancelled({cancelled(touch)}, event);
}

}  // namespace

std::vector<std::shared_ptr<WindowScene>> ApplicationWindows::connectedScenes() {
  auto state = existingRunState();
  return state ? state->scenes : std::vector<std::shared_ptr<WindowScene>>{};
}

std::vector<std::shared_ptr<Window>> ApplicationWindows::knownWindows() {
  auto state = existingRunState();
  return state ? living(*state) : std::vector<std::shared_ptr<Window>>{};
}

std::vector<std::shared_ptr<Window>> ApplicationWindows::windows() {
  std::vector<std::shared_ptr<Window>> visible;
  auto state = existingRunState();
  if (!state) return visible;
  for (auto& window : living(*state)) {
    if (!window->isHidden() && counts(*state, *window)) visible.push_back(std::move(window));
  }
  std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
    return a->windowLevel() < b->windowLevel();
  });
  return visible;
}

std::shared_ptr<Window> ApplicationWindows::keyWindow() {
  auto state = existingRunState();
  if (!state) return nullptr;
  auto key = state->keyWindow.lock();
  return key && !key->isHidden() && counts(*state, *key) ? key : nullptr;
}

void ApplicationWindows::didShow(const std::shared_ptr<Window>& window) { remember(window); }

void ApplicationWindows::didChangeScene(const std::shared_ptr<Window>& window) { remember(window); }

void ApplicationWindows::makeKey(const std::shared_ptr<Window>& window) {
  if (!window) return;
  remember(window);
  runState()->keyWindow = window;
  if (auto scene = window->windowScene()) scene->keyWindow_ = window;
}

void ApplicationWindows::connectScene(const std::shared_ptr<WindowScene>& scene) {
  auto state = runState();
  if (!isConnected(*state, scene)) state->scenes.push_back(scene);
}

void ApplicationWindows::disconnectScene(const std::shared_ptr<WindowScene>& scene) {
  std::erase(runState()->scenes, scene);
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
    std::shared_ptr<ViewController> next = current->presentedViewController();
    if (!next) {
      if (auto navigation = std::dynamic_pointer_cast<NavigationController>(current)) {
        next = navigation->topViewController();
      } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(current)) {
        next = tabs->selectedViewController();
      }
    }
    if (!next) break;
    current = std::move(next);
  }
  return current;
}

std::shared_ptr<View> ApplicationWindows::hitTest(const Point& point) {
  const auto visible = windows();
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    const Point origin = (*it)->frame().origin;
    if (auto hit = (*it)->hitTest({point.x - origin.x, point.y - origin.y})) return hit;
  }
  return nullptr;
}

void ApplicationWindows::sendEvent(const Event& event) {
  auto implementation = runState()->sendEvent;
  if (implementation) {
    implementation(event);
  } else {
    deliverEvent(event);
  }
}

void ApplicationWindows::deliverEvent(const Event& event) {
  for (const auto& touch : event.allTouches()) deliverTouch(touch, event);
}

}  // namespace orvane::platform::ui
