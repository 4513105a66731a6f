#include "platform/ui/Transition.h"

#include <utility>

#include "platform/base/Singletons.h"

namespace orvane::platform::ui {

namespace {

struct TransitionRecord {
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
  Singletons::get<TransitionRecord>()->transitions.push_back(std::move(transition));
}

std::vector<Transition> TransitionLog::transitions() {
  auto record = Singletons::existing<TransitionRecord>();
  return record ? record->transitions : std::vector<Transition>{};
}

void TransitionLog::clear() {
  if (auto record = Singletons::existing<TransitionRecord>()) record->transitions.clear();
}

}  // namespace orvane::platform::ui
