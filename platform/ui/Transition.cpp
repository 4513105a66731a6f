#include "platform/ui/Transition.h"

#include <utility>

#include "platform/ui/UIRunState.h"

namespace orvane::platform::ui {

std::string_view transitionKindName(Transition::Kind kind) {
  switch (kind) {
    case Transition::Kind::Push:
      return "push";
    case Transition::Kind::Pop:
      return "pop";
    case Transition::Kind::Present:
      return "present";
    case Transition::Kind::Dismiss:
      return "dismiss";
  }
  return "push";
}

void TransitionLog::record(Transition transition) {
  detail::runState()->transitions.push_back(std::move(transition));
}

std::vector<Transition> TransitionLog::transitions() {
  auto state = detail::existingRunState();
  return state ? state->transitions : std::vector<Transition>{};
}

void TransitionLog::clear() {
  if (auto state = detail::existingRunState()) state->transitions.clear();
}

}  // namespace orvane::platform::ui
