#pragma once

#include <memory>
#include <vector>

#include "platform/system/Geometry.h"
#include "platform/ui/Event.h"

namespace orvane::platform::ui {

class View;
class ViewController;
class Window;
class WindowScene;

// The share of the application (UIApplication) the UI model owns: its connected scenes, its
// windows and key window, the controller on top, and the delivery of touches (sendEvent:).
// Belongs to the process run. Main thread only.
class ApplicationWindows {
 public:
  // In the order they connected.
  static std::vector<std::shared_ptr<WindowScene>> connectedScenes();

  // Visible windows that still live, back to front: by level, then in the order they were first
  // shown. A window of a scene counts while the scene is connected.
  static std::vector<std::shared_ptr<Window>> windows();
  // The window made key last, while it lives, is visible and counts as above.
  static std::shared_ptr<Window> keyWindow();
  // Every living window that has been shown or given a scene, in that order, hidden ones too.
  static std::vector<std::shared_ptr<Window>> knownWindows();

  // The controller on top, from the key window's root (else the first window's): down through
  // what each controller presents, each navigation stack's top and each tab bar's selected
  // controller.
  static std::shared_ptr<ViewController> topMostViewController();
  static std::shared_ptr<ViewController> topMostViewController(
      std::shared_ptr<ViewController> from);

  // The view a touch at `point` (screen coordinates) reaches: each visible window front to back
  // asked by its own hitTest; none when every window lets it through.
  static std::shared_ptr<View> hitTest(const Point& point);

  // The application's sendEvent:, through its current implementation (ApplicationClass may have
  // replaced it). The built-in one hit-tests each finger as it comes down and hands its touches
  // to the gesture recognisers of that view and its ancestors, then to the view itself (a
  // recogniser that has taken the touches cancels them in the view).
  static void sendEvent(const Event& event);

 private:
  friend class Window;
  friend class ApplicationLifecycle;
  friend class ApplicationClass;

  static void didShow(const std::shared_ptr<Window>& window);
  static void makeKey(const std::shared_ptr<Window>& window);
  static void didChangeScene(const std::shared_ptr<Window>& window);
  static void connectScene(const std::shared_ptr<WindowScene>& scene);
  static void disconnectScene(const std::shared_ptr<WindowScene>& scene);
  // The built-in sendEvent:.
  static void deliverEvent(const Event& event);
};

}  // namespace orvane::platform::ui
