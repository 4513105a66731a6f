#include "platform/ui/KeyboardSandbox.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"

namespace orvane::platform::ui {

std::shared_ptr<TextField> KeyboardSandbox::editingField() {
  return std::dynamic_pointer_cast<TextField>(View::currentFirstResponder());
}

bool KeyboardSandbox::type(const std::string& text) {
  auto field = editingField();
  if (!field) return false;
  bool all = true;
  for (size_t start = 0; start < text.size();) {
    const size_t length = TextMeasure::bytesOfCharacters(text.substr(start), 1);
    all = field->insertText(text.substr(start, length)) && all;
    start += length;
  }
  return all;
}

bool KeyboardSandbox::deleteBackward() {
  auto field = editingField();
  return field && field->deleteBackward();
}

bool KeyboardSandbox::clear() {
  auto field = editingField();
  return field && field->replaceAllText("");
}

bool KeyboardSandbox::pressReturn() {
  auto field = editingField();
  return field && field->pressReturn();
}

void KeyboardSandbox::dismiss() {
  if (auto field = editingField()) field->resignFirstResponder();
}

}  // namespace orvane::platform::ui
