#include "platform/ui/GestureRecognizer.h"

#include <cmath>
#include <utility>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

namespace {

using State = GestureRecognizerState;

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isOver(State state) {
  return state == State::Ended || state == State::Cancelled || state == State::Failed;
}

}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (!current_) return {};
  auto own = view_.lock();
  const View* target = view ? view : own.get();
  if (!target) return *current_;
  const Point origin = target->originOnScreen();
  return {current_->x - origin.x, current_->y - origin.y};
}

bool GestureRecognizer::hasRecognized() const {
  return state_ == State::Began || state_ == State::Changed || state_ == State::Ended;
}

void GestureRecognizer::handleTouch(const Touch& touch) {
  if (!enabled_) return;
  if (touch.phase == TouchPhase::Began) {
    if (touch_ && !isOver(state_)) return;  // a second finger
    touch_ = touch.identifier;
    state_ = State::Possible;
    start_ = current_ = touch.location;
    touchBegan(touch);
    return;
  }
  if (touch_ != touch.identifier || isOver(state_)) return;
  current_ = touch.location;
  switch (touch.phase) {
    case TouchPhase::Moved:
      touchMoved(touch);
      break;
    case TouchPhase::Ended:
      touchEnded(touch);
      break;
    case TouchPhase::Cancelled:
      touchCancelled(touch);
      break;
    case TouchPhase::Began:
    case TouchPhase::Stationary:
      break;
  }
}

void GestureRecognizer::setState(GestureRecognizerState state) {
  state_ = state;
  if (state == State::Possible || state == State::Failed) return;
  const auto actions = actions_;  // an action may add targets
  for (const auto& action : actions) action(*this);
}

void TapGestureRecognizer::touchBegan(const Touch& /*touch*/) {}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
  if (distance(*startLocation(), touch.location) > kAllowableMovement) setState(State::Failed);
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
  const bool still = distance(*startLocation(), touch.location) <= kAllowableMovement;
  setState(still && touch.tapCount == numberOfTapsRequired_ ? State::Ended : State::Failed);
}

void TapGestureRecognizer::touchCancelled(const Touch& /*touch*/) { setState(State::Failed); }

Point PanGestureRecognizer::translationInView(const View* /*view*/) const {
  const auto& current = currentLocation();
  if (!current) return {};
  return {current->x - origin_.x, current->y - origin_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* /*view*/) {
  const Point current = currentLocation().value_or(origin_);
  origin_ = {current.x - translation.x, current.y - translation.y};
}

void PanGestureRecognizer::touchBegan(const Touch& touch) { origin_ = touch.location; }

void PanGestureRecognizer::touchMoved(const Touch& touch) {
  if (state() == State::Possible) {
    if (distance(*startLocation(), touch.location) >= kHysteresis) setState(State::Began);
    return;
  }
  setState(State::Changed);
}

void PanGestureRecognizer::touchEnded(const Touch& /*touch*/) {
  setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PanGestureRecognizer::touchCancelled(const Touch& /*touch*/) {
  setState(state() == State::Possible ? State::Failed : State::Cancelled);
}

}  // namespace orvane::platform::ui
