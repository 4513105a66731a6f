#include "platform/ui/TouchSandbox.h"

#include <algorithm>
#include <chrono>

#include "platform/base/Clock.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTree.h"

namespace orvane::platform::ui {

namespace {

double now() { return std::chrono::duration<double>(Clock::monotonic()).count(); }

}  // namespace

void TouchSandbox::touch(TouchPhase phase, const Point& point, uint64_t finger) {
  const double timestamp = now();
  Event event;
  event.timestamp = timestamp;
  event.touches.push_back({finger, phase, point, 1, timestamp});
  send(event);
}

void TouchSandbox::send(const Event& event) { ApplicationWindows::sendEvent(event); }

void TouchSandbox::tap(const Point& point) {
  touch(TouchPhase::Began, point);
  touch(TouchPhase::Ended, point);
}

bool TouchSandbox::tap(const std::shared_ptr<View>& view) {
  if (!view) return false;
  tap(centerOnScreen(*view));
  return true;
}

bool TouchSandbox::tapText(std::string_view text) { return tap(ViewTree::findText(text)); }

bool TouchSandbox::tapIdentifier(std::string_view identifier) {
  return tap(ViewTree::findIdentifier(identifier));
}

void TouchSandbox::drag(const Point& from, const Point& translation, int steps) {
  steps = std::max(1, steps);
  touch(TouchPhase::Began, from);
  Point at = from;
  for (int step = 1; step <= steps; ++step) {
    const double share = static_cast<double>(step) / steps;
    at = {from.x + translation.x * share, from.y + translation.y * share};
    touch(TouchPhase::Moved, at);
  }
  touch(TouchPhase::Ended, at);
}

bool TouchSandbox::drag(const std::shared_ptr<View>& view, const Point& translation, int steps) {
  if (!view) return false;
  drag(centerOnScreen(*view), translation, steps);
  return true;
}

Point TouchSandbox::centerOnScreen(const View& view) {
  const Point origin = view.originOnScreen();
  return {origin.x + view.frame().width() / 2, origin.y + view.frame().height() / 2};
}

}  // namespace orvane::platform::ui
