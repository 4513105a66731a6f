#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Geometry.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layout.h"

namespace orvane::platform::ui {

class GestureRecognizer;
class GradientLayer;
class Window;

// A node of the headless view tree (UIView): a frame in its superview's coordinates, looks that
// are recorded (alpha, colours, corner radius, shadow, transform), subviews back to front, pins
// resolved in the layout pass, gesture recognisers and the touches that reach it. Owned by
// std::shared_ptr; the superview is held weakly. Main thread only.
//
// The layout pass: setNeedsLayout() marks a view, and the pass runs on the next turn of the main
// queue (or at once through layoutIfNeeded()), calling layoutSubviews() of each marked view, top
// down. Adding a subview, pinning one and resizing a view mark it. The default layoutSubviews()
// resolves the subviews' pins.
class View : public std::enable_shared_from_this<View> {
 public:
  using Animations = std::function<void()>;
  using AnimationCompletion = std::function<void(bool finished)>;

  // UIViewAnimationOptions the callers use; recorded.
  static constexpr uint64_t kAnimationOptionAllowUserInteraction = 1 << 1;
  static constexpr uint64_t kAnimationOptionCurveEaseInOut = 0 << 16;
  static constexpr uint64_t kAnimationOptionCurveEaseIn = 1 << 16;
  static constexpr uint64_t kAnimationOptionCurveEaseOut = 2 << 16;
  static constexpr uint64_t kAnimationOptionCurveLinear = 3 << 16;

  View() = default;
  explicit View(const Rect& frame) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The original class name.
  virtual std::string className() const { return "UIView"; }

  // Geometry.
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
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(const Point& center);

  // Looks, recorded.
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);  // clamped to 0-1
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
  double cornerRadius() const { return cornerRadius_; }  // layer.cornerRadius
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  const Shadow& shadow() const { return shadow_; }  // layer.shadow…
  void setShadow(const Shadow& shadow) { shadow_ = shadow; }
  const Border& border() const { return border_; }  // layer.borderWidth, layer.borderColor
  void setBorder(const Border& border) { border_ = border; }
  // Gradients drawn behind the subviews (layer sublayers), back to front.
  const std::vector<std::shared_ptr<GradientLayer>>& sublayers() const { return sublayers_; }
  void insertSublayer(std::shared_ptr<GradientLayer> layer,
                      size_t index);  // insertSublayer:atIndex:
  void addSublayer(std::shared_ptr<GradientLayer> layer);
  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& transform) { transform_ = transform; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesMask_ = translates;
  }

  // Identity, for code and for tests that look for a view.
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int64_t tag);
  const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::optional<std::string> label) {
    accessibilityLabel_ = std::move(label);
  }
  const std::optional<std::string>& accessibilityIdentifier() const {
    return accessibilityIdentifier_;
  }
  void setAccessibilityIdentifier(std::optional<std::string> identifier) {
    accessibilityIdentifier_ = std::move(identifier);
  }
  // The text the view shows, if any (a label's text, a button's title).
  virtual std::optional<std::string> text() const { return std::nullopt; }

  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);

  // The tree. Moves `view` to the front of this view's subviews, out of its former superview.
  // Adding null, this view or one of its ancestors is ignored.
  void addSubview(const std::shared_ptr<View>& view);
  // The same at `index` among the subviews (clamped to the end).
  void insertSubview(const std::shared_ptr<View>& view, size_t index);  // insertSubview:atIndex:
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  bool isDescendantOfView(const View& view) const;
  // The window the view is in, if any.
  virtual std::shared_ptr<Window> window() const;

  // Coordinates. A null view means the window's coordinates (the view's root when it is in no
  // window). Views of different trees meet in the screen's coordinates.
  Point convertPointToView(const Point& point, const View* view) const;    // convertPoint:toView:
  Point convertPointFromView(const Point& point, const View* view) const;  // convertPoint:fromView:
  Rect convertRectToView(const Rect& rect, const View* view) const;        // convertRect:toView:
  Rect convertRectFromView(const Rect& rect, const View* view) const;      // convertRect:fromView:
  // Where the view's origin is on the screen: the origins of its ancestors added up.
  Point originOnScreen() const;

  // How far the screen's safe area (Screen::safeAreaInsets) reaches into this view, by where the
  // view is on the screen; zero for a view in no window.
  EdgeInsets safeAreaInsets() const;
  // The bounds less the safe-area insets.
  Rect safeAreaFrame() const;

  // Layout.
  void setNeedsLayout();
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  // Resolves the subviews' pins; override to lay out by hand (call the base to keep pins).
  virtual void layoutSubviews();
  // The size the view would like within `size`; a plain view keeps its own.
  virtual Size sizeThatFits(const Size& size) const;
  void sizeToFit();
  // Replaces the view's pins (translatesAutoresizingMaskIntoConstraints off) and marks the
  // superview for layout.
  void pin(const LayoutPins& pins);
  const std::optional<LayoutPins>& pins() const { return pins_; }

  // The first responder: the one view that takes the keyboard's input (a text field while it
  // edits). Only views that can become it do; becoming it makes the former one resign first.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The application's current first responder, if any.
  static std::shared_ptr<View> currentFirstResponder();

  // Touches and gestures.
  // In this view's own coordinates.
  virtual bool pointInside(const Point& point) const;
  // The frontmost visible (alpha 0.01 or more), interactive descendant (or this view) that
  // contains the point.
  virtual std::shared_ptr<View> hitTest(const Point& point);
  virtual void touchesBegan(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  }  // touchesBegan:withEvent:
  virtual void touchesMoved(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  }  // touchesMoved:withEvent:
  virtual void touchesEnded(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  }  // touchesEnded:withEvent:
  virtual void touchesCancelled(const std::vector<Touch>& /*touches*/, const Event& /*event*/) {
  }  // touchesCancelled:withEvent:
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // Animations (class methods). The animations run at once, so the values are set when the call
  // returns; the completion runs on the main queue after delay + duration (seconds) of the
  // scheduler's clock, with finished true. Each animation is recorded (AnimationLog).
  static void animateWithDuration(double duration, const Animations& animations,
                                  AnimationCompletion completion = {});
  static void animateWithDuration(
      double duration, double delay, uint64_t options, const Animations& animations,
      AnimationCompletion completion);  // animateWithDuration:delay:options:animations:completion:
  static void animateWithDuration(
      double duration, double delay, double dampingRatio, double initialVelocity, uint64_t options,
      const Animations& animations,
      AnimationCompletion completion);  // animateWithDuration:delay:usingSpringWithDamping:
                                        // initialSpringVelocity:options:animations:completion:

 private:
  Rect frame_;
  std::optional<double> contentScaleFactor_;
  double alpha_ = 1;
  std::optional<Color> backgroundColor_;
  double cornerRadius_ = 0;
  bool clipsToBounds_ = false;
  Shadow shadow_;
  Border border_;
  std::vector<std::shared_ptr<GradientLayer>> sublayers_;
  Transform transform_;
  unsigned autoresizingMask_ = 0;
  bool translatesMask_ = true;
  int64_t tag_ = 0;
  std::optional<std::string> accessibilityLabel_;
  std::optional<std::string> accessibilityIdentifier_;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool needsLayout_ = false;
  std::optional<LayoutPins> pins_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

}  // namespace orvane::platform::ui
