#include "platform/ui/Switch.h"

#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

void Switch::setOn(bool on, bool /*animated*/) {
  checkMainThread("setOn");
  on_ = on;
}

void Switch::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  const bool inside =
      isTracking() && !touches.empty() && pointInside(touches.front().locationInView(*this));
  if (inside) on_ = !on_;
  Control::touchesEnded(touches, event);
  if (inside) sendActionsForControlEvents(controlEvent::kValueChanged);
}

}  // namespace orvane::platform::ui
