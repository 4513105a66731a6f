#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

class Window;

// A node of the headless view tree (UIView): a frame in its superview's coordinates, a hidden
// flag and subviews, back to front. Owned by std::shared_ptr; the superview is held weakly.
// Main thread only.
class View : public std::enable_shared_from_this<View> {
 public:
  View() = default;
  explicit View(const Rect& frame) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The original class name.
  virtual std::string className() const { return "UIView"; }

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  // The frame's size at the origin: this view's own coordinates.
  Rect bounds() const { return {{0, 0}, frame_.size}; }
  // The scale of the view's backing store: the main screen's scale unless the view was given
  // its own. Values that are not positive are ignored.
  double contentScaleFactor() const;
  void setContentScaleFactor(double scale);
  // Bounds and content scale, what a view tells of its size.
  ViewMetrics metrics() const { return {bounds(), contentScaleFactor()}; }

  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);

  // Moves `view` to the front of this view's subviews, out of its former superview. Adding
  // null, this view or one of its ancestors is ignored.
  void addSubview(const std::shared_ptr<View>& view);
  // The same at `index` among the subviews (clamped to the end).
  void insertSubview(const std::shared_ptr<View>& view, size_t index);  // insertSubview:atIndex:
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  bool isDescendantOfView(const View& view) const;
  // The window the view is in, if any.
  virtual std::shared_ptr<Window> window() const;

  // In this view's own coordinates.
  virtual bool pointInside(const Point& point) const;
  // The frontmost visible, interactive descendant (or this view) that contains the point.
  virtual std::shared_ptr<View> hitTest(const Point& point);

 private:
  Rect frame_;
  std::optional<double> contentScaleFactor_;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
};

}  // namespace orvane::platform::ui
