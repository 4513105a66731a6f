#pragma once

#include <memory>
#include <string>

namespace orvane::platform::ui {

class TextField;

// The player's keyboard: it types into the text field that is first responder. Each call answers
// false when no text field edits or it refused the change. Main thread only.
struct KeyboardSandbox {
  // The field being edited, if any.
  static std::shared_ptr<TextField> editingField();
  // One change per character, as keys are pressed.
  static bool type(const std::string& text);
  static bool deleteBackward();
  // Selects everything and deletes it (one change).
  static bool clear();
  static bool pressReturn();
  // The keyboard goes away: the editing field resigns.
  static void dismiss();
};

}  // namespace orvane::platform::ui
