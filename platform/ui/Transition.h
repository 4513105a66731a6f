#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::ui {

// One change of what the player sees, as a test asks after it: which controller gave way to
// which, and whether it was animated.
struct Transition {
  enum class Kind { Push, Pop, Present, Dismiss };

  Kind kind = Kind::Push;
  std::string from;  // class name of the controller that was on screen
  std::string to;    // class name of the controller that is on screen afterwards
  bool animated = false;

  bool operator==(const Transition&) const = default;
};

// "push", "pop", "present", "dismiss".
std::string_view transitionKindName(Transition::Kind kind);

// The transitions of this process run, in order. Main thread only.
class TransitionLog {
 public:
  static void record(Transition transition);
  static std::vector<Transition> transitions();
  static void clear();
};

}  // namespace orvane::platform::ui
