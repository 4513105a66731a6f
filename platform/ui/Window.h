#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

class ViewController;
class WindowScene;

// A window (UIWindow): the root of a view tree, with a level and a root view controller whose
// view fills it. Hidden until made visible; visible windows are the application's
// (ApplicationWindows), which holds them weakly, as the platform does: whoever shows a window
// keeps it. A window made with a scene (or given one) belongs to it while the scene is connected;
// a window of a scene that is gone is no longer the application's. A window made with a frame
// alone belongs to no scene until it is given one. Main thread only.
//
// Hit testing is View's: a hidden window, one with alpha below 0.01 or without user interaction
// takes no touch; a subclass may override hitTest to take fewer (a pass-through window).
class Window : public View {
 public:
  static constexpr double kLevelNormal = 0;
  static constexpr double kLevelStatusBar = 1000;
  static constexpr double kLevelAlert = 2000;

  // The main screen's bounds.
  Window();
  explicit Window(const Rect& frame);                          // initWithFrame:
  explicit Window(const std::shared_ptr<WindowScene>& scene);  // initWithWindowScene:

  std::string className() const override { return "UIWindow"; }
  std::shared_ptr<Window> window() const override;

  std::shared_ptr<WindowScene> windowScene() const { return scene_.lock(); }
  void setWindowScene(const std::shared_ptr<WindowScene>& scene);
  // Whether the window was made with or given a scene (which may be gone since).
  bool hasBeenGivenScene() const { return sceneGiven_; }

  std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
  // Loads the controller's view and puts it behind everything else in the window, in place of
  // the former root's.
  void setRootViewController(std::shared_ptr<ViewController> viewController);

  double windowLevel() const { return windowLevel_; }
  void setWindowLevel(double level);

  void setHidden(bool hidden) override;
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;

  // The root controller's view follows the window's bounds.
  void layoutSubviews() override;

 private:
  std::shared_ptr<ViewController> rootViewController_;
  double windowLevel_ = kLevelNormal;
  std::weak_ptr<WindowScene> scene_;
  bool sceneGiven_ = false;
};

}  // namespace orvane::platform::ui
