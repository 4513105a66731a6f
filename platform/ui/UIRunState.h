#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/SharedInstance.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Event.h"
#include "platform/ui/Transition.h"

// The UI model's state of one process run, in one shared instance, so a restart forgets it all.
// Shared by the UI model's sources; not for other code.
namespace orvane::platform::ui {

class GestureRecognizer;
class View;
class Window;
class WindowScene;

namespace detail {

// Where one finger's touches go from the moment it comes down.
struct TrackedTouch {
  std::weak_ptr<View> view;
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
  bool cancelledInView = false;
};

struct UIRunState : SharedInstance<UIRunState> {
  // The application's windows and scenes.
  std::vector<std::weak_ptr<Window>> shownWindows;  // in the order first shown
  std::weak_ptr<Window> keyWindow;
  std::vector<std::shared_ptr<WindowScene>> scenes;  // connected, in the order connected
  uint64_t scenesMade = 0;

  // The run.
  bool launched = false;
  bool mainLoopRunning = false;

  // Touches: the application's sendEvent: and the fingers down.
  std::function<void(const Event&)> sendEvent;
  std::map<uint64_t, TrackedTouch> touches;

  // The view that takes the keyboard's input.
  std::weak_ptr<View> firstResponder;

  // The layout pass.
  bool layoutScheduled = false;
  std::vector<std::weak_ptr<View>> needingLayout;

  // What tests ask after.
  std::vector<Transition> transitions;
  std::vector<Animation> animations;
};

std::shared_ptr<UIRunState> runState();
// None before first use and during teardown.
std::shared_ptr<UIRunState> existingRunState();

}  // namespace detail
}  // namespace orvane::platform::ui
