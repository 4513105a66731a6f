#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/system/Geometry.h"
#include "platform/ui/Event.h"

namespace orvane::platform::ui {

class View;

// The player's finger: touch events sent through the application's sendEvent:, as the phone
// delivers them, so they reach buttons and gesture recognisers by hit testing (and any
// replacement of sendEvent: sees them). Points are in the screen's coordinates. Main thread only.
struct TouchSandbox {
  // One event with one touch.
  static void touch(TouchPhase phase, const Point& point, uint64_t finger = 1);
  // Any event, as it is.
  static void send(const Event& event);

  // Down and up at the point, two events.
  static void tap(const Point& point);
  // At the view's centre; false when the view is null.
  static bool tap(const std::shared_ptr<View>& view);
  // The first visible view showing this text (or with this accessibility identifier), tapped at
  // its centre; false when there is none.
  static bool tapText(std::string_view text);
  static bool tapIdentifier(std::string_view identifier);

  // Down at `from`, `steps` moves along `translation` (the last at its end), up there.
  static void drag(const Point& from, const Point& translation, int steps = 4);
  // From the view's centre; false when the view is null.
  static bool drag(const std::shared_ptr<View>& view, const Point& translation, int steps = 4);

  // The centre of a view on the screen.
  static Point centerOnScreen(const View& view);
};

}  // namespace orvane::platform::ui
