#include "platform/ui/Control.h"

#include <utility>

#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

void Control::addTarget(Action action, uint64_t events) {
  checkMainThread("addTarget");
  if (action && events) targets_.push_back({std::move(action), events});
}

void Control::removeAllTargets() { targets_.clear(); }

void Control::sendActionsForControlEvents(uint64_t events) {
  const auto targets = targets_;  // an action may change them
  for (const auto& target : targets) {
    if (target.events & events) target.action();
  }
}

void Control::setEnabled(bool enabled) {
  checkMainThread("setEnabled");
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned bits = controlState::kNormal;
  if (highlighted_) bits |= controlState::kHighlighted;
  if (!enabled_) bits |= controlState::kDisabled;
  if (selected_) bits |= controlState::kSelected;
  return bits;
}

std::shared_ptr<View> Control::hitTest(const Point& point) {
  return enabled_ ? View::hitTest(point) : nullptr;
}

bool Control::isInside(const Touch& touch) const {
  return pointInside(touch.locationInView(*this));
}

void Control::touchesBegan(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(controlEvent::kTouchDown);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event& /*event*/) {
  if (!tracking_ || touches.empty()) return;
  const bool inside = isInside(touches.front());
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? controlEvent::kTouchDragInside
                                     : controlEvent::kTouchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event& /*event*/) {
  if (!tracking_ || touches.empty()) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(isInside(touches.front()) ? controlEvent::kTouchUpInside
                                                        : controlEvent::kTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(controlEvent::kTouchCancel);
}

}  // namespace orvane::platform::ui
