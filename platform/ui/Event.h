#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

class View;

// The numbers are the platform's (UITouchPhase).
enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger in one event (UITouch). The identifier ties the phases of one finger together.
struct Touch {
  uint64_t identifier = 1;
  TouchPhase phase = TouchPhase::Began;
  Point location;  // in the screen's coordinates (those of a window that fills the screen)
  int tapCount = 1;
  double timestamp = 0;  // seconds of the monotonic clock

  // The location in `view`'s own coordinates.
  Point locationInView(const View& view) const;
};

// The numbers are the platform's (UIEventType).
enum class EventType : int { Touches = 0, Motion = 1, RemoteControl = 2, Presses = 3 };

// What the application's sendEvent: receives (UIEvent).
struct Event {
  EventType type = EventType::Touches;
  double timestamp = 0;
  std::vector<Touch> touches;

  // The touches of a touch event; empty for other events.
  std::vector<Touch> allTouches() const;
};

}  // namespace orvane::platform::ui
