#pragma once

#include <memory>
#include <string>

#include "platform/system/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

namespace orvane {

// A window that takes touches only on one of its views (the floating log button) and lets every
// other touch through to the windows below, so the game stays playable under it. Main thread.
class OVPassthroughWindow : public platform::ui::Window {
 public:
  using Window::Window;

  std::string className() const override { return "_OVPassthroughWindow"; }

  // The only view of the window that takes touches; held weakly.
  std::shared_ptr<platform::ui::View> hitTestView() const { return hitTestView_.lock(); }
  void setHitTestView(const std::shared_ptr<platform::ui::View>& view) { hitTestView_ = view; }

  // None (the touch goes on) while the window is hidden, nearly transparent or not interactive,
  // without a hit-test view, or outside it; else what that view's own hit test finds, or the
  // view itself.
  std::shared_ptr<platform::ui::View> hitTest(const platform::Point& point) override;

 private:
  std::weak_ptr<platform::ui::View> hitTestView_;
};

}  // namespace orvane
