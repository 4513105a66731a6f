#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace orvane::platform::ui {

// The numbers are the platform's (UIButtonType).
enum class ButtonType : int { Custom = 0, System = 1 };

// A button (UIButton): a control with a title and title colour per state, shown by its title
// label, which is centred in the button and measured by the label's rule. A state without its
// own title or colour shows the normal state's. Main thread only.
class Button : public Control {
 public:
  static std::shared_ptr<Button> buttonWithType(ButtonType type);  // buttonWithType:

  Button() = default;
  explicit Button(const Rect& frame) : Control(frame) {}

  std::string className() const override { return "UIButton"; }
  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title,
                unsigned state = controlState::kNormal);           // setTitle:forState:
  std::optional<std::string> titleForState(unsigned state) const;  // titleForState:
  std::optional<std::string> currentTitle() const { return titleForState(this->state()); }
  void setTitleColor(const Color& color,
                     unsigned state = controlState::kNormal);  // setTitleColor:forState:
  Color titleColorForState(unsigned state) const;              // titleColorForState:

  // Made on first use; its font is the button's.
  std::shared_ptr<Label> titleLabel();

  std::optional<std::string> text() const override { return currentTitle(); }
  Size sizeThatFits(const Size& size) const override;
  void layoutSubviews() override;

 protected:
  void stateDidChange() override;

 private:
  void showTitle();

  ButtonType type_ = ButtonType::Custom;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace orvane::platform::ui
