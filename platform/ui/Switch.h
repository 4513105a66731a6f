#pragma once

#include "platform/ui/Control.h"

namespace orvane::platform::ui {

// An on/off switch (UISwitch), 51 × 31 points. A tap flips it and sends the value-changed
// actions; setOn() changes it without them. Main thread only.
class Switch : public Control {
 public:
  static constexpr Size kSize{51, 31};

  Switch() : Control(Rect{{0, 0}, kSize}) {}
  explicit Switch(const Rect& frame) : Control(Rect{frame.origin, kSize}) {}

  std::string className() const override { return "UISwitch"; }

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);  // setOn:animated:

  Size sizeThatFits(const Size& /*size*/) const override { return kSize; }
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 private:
  bool on_ = false;
};

}  // namespace orvane::platform::ui
