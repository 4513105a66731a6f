#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"

namespace orvane::platform::ui {

class TextField;

// What a text field tells its delegate (UITextFieldDelegate). The answers are optional: none is
// "does not answer", which the field takes as yes.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual std::optional<bool> textFieldShouldBeginEditing(TextField& /*textField*/) {
    return std::nullopt;
  }
  virtual void textFieldDidBeginEditing(TextField& /*textField*/) {}
  virtual std::optional<bool> textFieldShouldEndEditing(TextField& /*textField*/) {
    return std::nullopt;
  }
  virtual void textFieldDidEndEditing(TextField& /*textField*/) {}
  // textField:shouldChangeCharactersInRange:replacementString:
  virtual std::optional<bool> shouldChangeCharactersInRange(TextField& /*textField*/,
                                                            TextRange /*range*/,
                                                            const std::string& /*replacement*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> textFieldShouldReturn(TextField& /*textField*/) {
    return std::nullopt;
  }
};

// The platform's UITextBorderStyle and UIReturnKeyType numbers the application uses.
enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class ReturnKeyType : int { Default = 0, Go = 1, Search = 6, Done = 9 };

// A one-line text input (UITextField). A tap, or becomeFirstResponder(), starts editing: the
// delegate may refuse, otherwise the field becomes first responder, sends the editing-did-begin
// actions and tells its delegate. While it edits, the keyboard (KeyboardSandbox) changes its text
// through the delegate's shouldChange… answer and the editing-changed actions; the return key
// asks textFieldShouldReturn and sends editing-did-end-on-exit. Resigning ends editing likewise.
// setText() changes the text without any of that, as on the platform. Main thread only.
class TextField : public Control {
 public:
  using Control::Control;

  std::string className() const override { return "UITextField"; }

  std::optional<std::string> text() const override { return text_; }
  void setText(std::string text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder) {
    placeholder_ = std::move(placeholder);
  }
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

  std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  bool isEditing() const { return isFirstResponder(); }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // The keyboard's side (KeyboardSandbox), while editing: false when the field is not editing or
  // the delegate refused.
  bool insertText(const std::string& text);  // at the end
  bool deleteBackward();                     // the last character
  bool replaceAllText(const std::string& text);
  bool pressReturn();

  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

 private:
  bool change(TextRange range, const std::string& replacement);

  std::string text_;
  std::optional<std::string> placeholder_;
  Font font_;
  Color textColor_ = Color::black();
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace orvane::platform::ui
