#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// The platform's UIControlEvents bits.
namespace controlEvent {
inline constexpr uint64_t kTouchDown = 1 << 0;
inline constexpr uint64_t kTouchDragInside = 1 << 2;
inline constexpr uint64_t kTouchDragOutside = 1 << 3;
inline constexpr uint64_t kTouchUpInside = 1 << 6;
inline constexpr uint64_t kTouchUpOutside = 1 << 7;
inline constexpr uint64_t kTouchCancel = 1 << 8;
inline constexpr uint64_t kValueChanged = 1 << 12;
inline constexpr uint64_t kEditingDidBegin = 1 << 16;
inline constexpr uint64_t kEditingChanged = 1 << 17;
inline constexpr uint64_t kEditingDidEnd = 1 << 18;
inline constexpr uint64_t kEditingDidEndOnExit = 1 << 19;
}  // namespace controlEvent

// The platform's UIControlState bits.
namespace controlState {
inline constexpr unsigned kNormal = 0;
inline constexpr unsigned kHighlighted = 1 << 0;
inline constexpr unsigned kDisabled = 1 << 1;
inline constexpr unsigned kSelected = 1 << 2;
}  // namespace controlState

// A view that turns touches into actions (UIControl): a finger that comes down on it tracks it
// (highlighted while inside its bounds); lifting it inside sends the touch-up-inside actions,
// outside the touch-up-outside ones; a cancelled touch sends touch-cancel. A disabled control
// takes no touches (they go to the view behind). Actions run in the order added. Main thread
// only.
class Control : public View {
 public:
  using Action = std::function<void()>;

  using View::View;
  std::string className() const override { return "UIControl"; }

  // addTarget:action:forControlEvents: (the target is whatever the action captures).
  void addTarget(Action action, uint64_t events);
  void removeAllTargets();
  // Runs the actions of these events at once.
  void sendActionsForControlEvents(uint64_t events);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isTracking() const { return tracking_; }
  // controlState bits.
  unsigned state() const;

  std::shared_ptr<View> hitTest(const Point& point) override;
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  // The state changed (enabled, highlighted, selected).
  virtual void stateDidChange() {}

 private:
  struct Target {
    Action action;
    uint64_t events;
  };
  bool isInside(const Touch& touch) const;
  void setHighlighted(bool highlighted);

  std::vector<Target> targets_;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
};

}  // namespace orvane::platform::ui
