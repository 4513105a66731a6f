#include "platform/ui/Transition.h"

#include <utility>

#include "platform/base/SharedInstance.h"

namespace orvane::platform::ui {

namespace {

struct TransitionRecord : SharedInstance<TransitionRecord> {
  std::vector<Transition> transitions;
};

}  // namespace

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
  TransitionRecord::shared()->transitions.push_back(std::move(transition));
}

std::vector<Transition> TransitionLog::transitions() {
  auto record = TransitionRecord::existing();
  return record ? record->transitions : std::vector<Transition>{};
}

void TransitionLog::clear() {
  if (auto record = TransitionRecord::existing()) record->transitions.clear();
}

}  // namespace orvane::platform::ui
