#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

class ViewController;

// A window (UIWindow): the root of a view tree, with a level and a root view controller whose
// view fills it. Hidden until made visible; visible windows are the application's
// (ApplicationWindows), which holds them weakly, as the platform does: whoever shows a window
// keeps it. Main thread only.
class Window : public View {
 public:
  static constexpr double kLevelNormal = 0;
  static constexpr double kLevelStatusBar = 1000;
  static constexpr double kLevelAlert = 2000;

  // The main screen's bounds.
  Window();
  explicit Window(const Rect& frame);

  std::string className() const override { return "UIWindow"; }
  std::shared_ptr<Window> window() const override;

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

 private:
  std::shared_ptr<ViewController> rootViewController_;
  double windowLevel_ = kLevelNormal;
};

}  // namespace orvane::platform::ui
