/*
 * Runs the editing life of a text field. Starting and ending editing ask the delegate first, then
 * change the responder state, send the actions and tell the delegate last. Keyboard edits are
 * turned into a byte range for change(), where the delegate's refusal, the edit and its action
 * follow in that order, while setText() stays outside this path.
 */
#include "platform/ui/TextField.h"

#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasure.h"

namespace orvane::platform::ui {

void TextField::setText(std::string text) {
  checkMainThread("setText");
  text_ = std::move(text);
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto delegate = delegate_.lock();
  // Comparing an empty optional with false gives false, so only an explicit refusal stops the
  // field.
  if (delegate && delegate->textFieldShouldBeginEditing(*this) == false) return false;
  if (!Control::becomeFirstResponder()) return false;
  sendActionsForControlEvents(controlEvent::kEditingDidBegin);
  // The delegate is locked again because an action may have replaced or released it.
  if (auto current = delegate_.lock()) current->textFieldDidBeginEditing(*this);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto delegate = delegate_.lock();
  if (delegate && delegate->textFieldShouldEndEditing(*this) == false) return false;
  Control::resignFirstResponder();
  sendActionsForControlEvents(controlEvent::kEditingDidEnd);
  if (auto current = delegate_.lock()) current->textFieldDidEndEditing(*this);
  return true;
}

bool TextField::change(TextRange range, const std::string& replacement) {
  if (!isEditing()) return false;
  if (auto delegate = delegate_.lock();
      delegate && delegate->shouldChangeCharactersInRange(*this, range, replacement) == false) {
    return false;
  }
  // The range counts bytes, and replace() throws if its location is past the end.
  text_.replace(range.location, range.length, replacement);
  sendActionsForControlEvents(controlEvent::kEditingChanged);
  return true;
}

bool TextField::insertText(const std::string& text) { return change({text_.size(), 0}, text); }

bool TextField::deleteBackward() {
  if (text_.empty()) return false;
  const size_t count = TextMeasure::characterCount(text_);
  // For "日志", 6 bytes and 2 characters, the last character starts at byte 3 and the range is {3,
  // 3}.
  const size_t start = TextMeasure::bytesOfCharacters(text_, count - 1);
  return change({start, text_.size() - start}, "");
}

bool TextField::replaceAllText(const std::string& text) { return change({0, text_.size()}, text); }

bool TextField::pressReturn() {
  if (!isEditing()) return false;
  // The answer is not used: the exit actions go out either way, and nothing here ends editing.
  if (auto delegate = delegate_.lock()) delegate->textFieldShouldReturn(*this);
  sendActionsForControlEvents(controlEvent::kEditingDidEndOnExit);
  return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  // Decided before the base class handles the touch, so its effects cannot change the answer.
  const bool inside = !touches.empty() && pointInside(touches.front().locationInView(*this));
  Control::touchesEnded(touches, event);
  if (inside) becomeFirstResponder();
}

}  // namespace orvane::platform::ui
