#include "platform/ui/Event.h"

#include "platform/ui/View.h"

namespace orvane::platform::ui {

Point Touch::locationInView(const View& view) const {
  const Point origin = view.originOnScreen();
  return {location.x - origin.x, location.y - origin.y};
}

std::vector<Touch> Event::allTouches() const {
  return type == EventType::Touches ? touches : std::vector<Touch>{};
}

}  // namespace orvane::platform::ui
