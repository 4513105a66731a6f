#include "platform/ui/View.h"

#include <algorithm>

#include "platform/system/Screen.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

namespace orvane::platform::ui {

void View::setFrame(const Rect& frame) {
  checkMainThread("setFrame");
  frame_ = frame;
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

bool View::pointInside(const Point& point) const {
  return point.x >= 0 && point.y >= 0 && point.x < frame_.size.width &&
         point.y < frame_.size.height;
}

std::shared_ptr<View> View::hitTest(const Point& point) {
  if (hidden_ || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& subview = *it;
    const Point local{point.x - subview->frame_.origin.x, point.y - subview->frame_.origin.y};
    if (auto hit = subview->hitTest(local)) return hit;
  }
  return weak_from_this().lock();
}

}  // namespace orvane::platform::ui
