#include "platform/ui/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dispatch/Queue.h"
#include "platform/system/Screen.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIRunState.h"
#include "platform/ui/Window.h"

namespace orvane::platform::ui {

namespace {

// The root's coordinates stand for the window's when a view is in none.
Point baseOrigin(const View& view) {
  if (auto window = view.window()) return window->originOnScreen();
  auto parent = view.superview();
  if (!parent) return view.originOnScreen();
  while (auto above = parent->superview()) parent = above;
  return parent->originOnScreen();
}

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }

// Each marked tree is laid out once, from its root.
void runLayoutPass() {
  auto state = detail::existingRunState();
  if (!state) return;
  state->layoutScheduled = false;
  auto marked = std::move(state->needingLayout);
  state->needingLayout.clear();
  for (const auto& weak : marked) {
    auto view = weak.lock();
    if (!view) continue;
    while (auto parent = view->superview()) view = parent;
    view->layoutIfNeeded();
  }
}

std::chrono::nanoseconds seconds(double value) {
  if (!std::isfinite(value) || value <= 0) return std::chrono::nanoseconds::zero();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(value));
}

void animate(Animation record, const View::Animations& animations,
             View::AnimationCompletion completion) {
  checkMainThread("animateWithDuration");
  const auto total = seconds(record.duration) + seconds(record.delay);
  AnimationLog::record(record);
  if (animations) animations();
  if (!completion) return;
  auto finish = [completion = std::move(completion)] { completion(true); };
  if (total > std::chrono::nanoseconds::zero()) {
    dispatch::mainQueue().after(total, std::move(finish));
  } else {
    dispatch::mainQueue().async(std::move(finish));
  }
}

}  // namespace

void View::setFrame(const Rect& frame) {
  checkMainThread("setFrame");
  const bool resized = frame.size != frame_.size;
  frame_ = frame;
  if (resized) setNeedsLayout();
}

void View::setCenter(const Point& center) {
  checkMainThread("setCenter");
  frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

void View::setAlpha(double alpha) {
  if (std::isnan(alpha)) return;
  alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void View::insertSublayer(std::shared_ptr<GradientLayer> layer, size_t index) {
  checkMainThread("insertSublayer");
  if (!layer) return;
  std::erase(sublayers_, layer);
  sublayers_.insert(
      sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())),
      std::move(layer));
}

void View::addSublayer(std::shared_ptr<GradientLayer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

bool View::becomeFirstResponder() {
  checkMainThread("becomeFirstResponder");
  if (!canBecomeFirstResponder()) return false;
  if (isFirstResponder()) return true;
  if (auto current = currentFirstResponder(); current && !current->resignFirstResponder()) {
    return false;
  }
  detail::runState()->firstResponder = weak_from_this();
  return true;
}

bool View::resignFirstResponder() {
  checkMainThread("resignFirstResponder");
  if (isFirstResponder()) detail::runState()->firstResponder.reset();
  return true;
}

bool View::isFirstResponder() const {
  auto state = detail::existingRunState();
  return state && state->firstResponder.lock().get() == this;
}

std::shared_ptr<View> View::currentFirstResponder() {
  auto state = detail::existingRunState();
  return state ? state->firstResponder.lock() : nullptr;
}

std::shared_ptr<View> View::viewWithTag(int64_t tag) {
  if (tag_ == tag) return weak_from_this().lock();
  for (const auto& subview : subviews_) {
    if (auto found = subview->viewWithTag(tag)) return found;
  }
  return nullptr;
}

double View::contentScaleFactor() const {
  return contentScaleFactor_.value_or(Screen::mainScreen().scale());
}

void View::setContentScaleFactor(double scale) {
  checkMainThread("setContentScaleFactor");
  if (scale > 0) contentScaleFactor_ = scale;
}

void View::setHidden(bool hidden) {
  checkMainThread("setHidden");
  hidden_ = hidden;
}

void View::setUserInteractionEnabled(bool enabled) {
  checkMainThread("setUserInteractionEnabled");
  userInteractionEnabled_ = enabled;
}

void View::addSubview(const std::shared_ptr<View>& view) {
  checkMainThread("addSubview");
  insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  checkMainThread("insertSubview");
  if (!view || view.get() == this || isDescendantOfView(*view)) return;
  if (auto former = view->superview()) {
    auto& siblings = former->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
  }
  view->superview_ = weak_from_this();
  subviews_.insert(
      subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  setNeedsLayout();
  view->setNeedsLayout();
}

void View::removeFromSuperview() {
  checkMainThread("removeFromSuperview");
  auto former = superview();
  superview_.reset();
  if (!former) return;
  auto& siblings = former->subviews_;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(),
                     [this](const std::shared_ptr<View>& view) { return view.get() == this; }),
      siblings.end());
}

bool View::isDescendantOfView(const View& view) const {
  if (this == &view) return true;
  for (auto parent = superview(); parent; parent = parent->superview()) {
    if (parent.get() == &view) return true;
  }
  return false;
}

std::shared_ptr<Window> View::window() const {
  for (auto parent = superview(); parent; parent = parent->superview()) {
    if (auto window = std::dynamic_pointer_cast<Window>(parent)) return window;
  }
  return nullptr;
}

Point View::originOnScreen() const {
  Point origin = frame_.origin;
  for (auto parent = superview(); parent; parent = parent->superview()) {
    origin = plus(origin, parent->frame_.origin);
  }
  return origin;
}

Point View::convertPointToView(const Point& point, const View* view) const {
  const Point onScreen = plus(point, originOnScreen());
  return minus(onScreen, view ? view->originOnScreen() : baseOrigin(*this));
}

Point View::convertPointFromView(const Point& point, const View* view) const {
  const Point onScreen = plus(point, view ? view->originOnScreen() : baseOrigin(*this));
  return minus(onScreen, originOnScreen());
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  return {convertPointToView(rect.origin, view), rect.size};
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  return {convertPointFromView(rect.origin, view), rect.size};
}

EdgeInsets View::safeAreaInsets() const {
  if (!window()) return {};
  auto& screen = Screen::mainScreen();
  const Rect bounds = screen.bounds();
  const EdgeInsets insets = screen.safeAreaInsets();
  const Point origin = originOnScreen();
  const Rect onScreen{origin, frame_.size};
  auto reach = [](double overlap, double limit) { return std::clamp(overlap, 0.0, limit); };
  return {reach(insets.top - onScreen.minY(), onScreen.height()),
          reach(insets.left - onScreen.minX(), onScreen.width()),
          reach(onScreen.maxY() - (bounds.height() - insets.bottom), onScreen.height()),
          reach(onScreen.maxX() - (bounds.width() - insets.right), onScreen.width())};
}

Rect View::safeAreaFrame() const {
  const EdgeInsets insets = safeAreaInsets();
  return {{insets.left, insets.top},
          {std::max(0.0, frame_.size.width - insets.left - insets.right),
           std::max(0.0, frame_.size.height - insets.top - insets.bottom)}};
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  auto self = weak_from_this();
  if (self.expired()) return;  // not owned yet: laid out when it is added
  auto state = detail::runState();
  state->needingLayout.push_back(std::move(self));
  if (state->layoutScheduled) return;
  state->layoutScheduled = true;
  dispatch::mainQueue().async([] { runLayoutPass(); });
}

void View::layoutIfNeeded() {
  checkMainThread("layoutIfNeeded");
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  const auto subviews = subviews_;  // layout may change the tree
  for (const auto& subview : subviews) subview->layoutIfNeeded();
}

void View::layoutSubviews() {
  for (const auto& subview : subviews_) {
    if (subview->pins_) subview->setFrame(subview->pins_->frameIn(*this, *subview));
  }
}

Size View::sizeThatFits(const Size& /*size*/) const { return frame_.size; }

void View::sizeToFit() { setFrame({frame_.origin, sizeThatFits(frame_.size)}); }

void View::pin(const LayoutPins& pins) {
  checkMainThread("pin");
  pins_ = pins;
  translatesMask_ = false;
  if (auto parent = superview()) parent->setNeedsLayout();
}

bool View::pointInside(const Point& point) const {
  return point.x >= 0 && point.y >= 0 && point.x < frame_.size.width &&
         point.y < frame_.size.height;
}

std::shared_ptr<View> View::hitTest(const Point& point) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& subview = *it;
    const Point local{point.x - subview->frame_.origin.x, point.y - subview->frame_.origin.y};
    if (auto hit = subview->hitTest(local)) return hit;
  }
  return weak_from_this().lock();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  checkMainThread("addGestureRecognizer");
  if (!recognizer) return;
  if (auto former = recognizer->view()) former->removeGestureRecognizer(recognizer);
  recognizer->view_ = weak_from_this();
  gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
  if (it == gestureRecognizers_.end()) return;
  (*it)->view_.reset();
  gestureRecognizers_.erase(it);
}

void View::animateWithDuration(double duration, const Animations& animations,
                               AnimationCompletion completion) {
  animate({duration, 0, 0, std::nullopt, std::nullopt}, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, uint64_t options,
                               const Animations& animations, AnimationCompletion completion) {
  animate({duration, delay, options, std::nullopt, std::nullopt}, animations,
          std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double dampingRatio,
                               double initialVelocity, uint64_t options,
                               const Animations& animations, AnimationCompletion completion) {
  animate({duration, delay, options, dampingRatio, initialVelocity}, animations,
          std::move(completion));
}

}  // namespace orvane::platform::ui
