#pragma once

#include <memory>
#include <vector>

namespace orvane::platform::ui {

class ViewController;
class Window;

// The application's windows (the share of UIApplication the UI model needs): the visible ones,
// the key window and the controller on top of everything. Windows are scenes' in the original;
// the model has one foreground scene, so its first window is windows().front(). Belongs to the
// process run. Main thread only.
class ApplicationWindows {
 public:
  // Visible windows that still live, back to front: by level, then in the order they were first
  // shown.
  static std::vector<std::shared_ptr<Window>> windows();
  // The window made key last, while it lives and is visible.
  static std::shared_ptr<Window> keyWindow();

  // The controller on top, from the key window's root (else the first window's): down through
  // what each controller presents and through each navigation stack's top.
  static std::shared_ptr<ViewController> topMostViewController();
  static std::shared_ptr<ViewController> topMostViewController(
      std::shared_ptr<ViewController> from);

 private:
  friend class Window;
  static void didShow(const std::shared_ptr<Window>& window);
  static void makeKey(const std::shared_ptr<Window>& window);
};

}  // namespace orvane::platform::ui
