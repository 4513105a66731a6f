#include "platform/ui/Animation.h"

#include <utility>

#include "platform/ui/UIRunState.h"

namespace orvane::platform::ui {

void AnimationLog::record(Animation animation) {
  detail::runState()->animations.push_back(animation);
}

std::vector<Animation> AnimationLog::animations() {
  auto state = detail::existingRunState();
  return state ? state->animations : std::vector<Animation>{};
}

void AnimationLog::clear() {
  if (auto state = detail::existingRunState()) state->animations.clear();
}

}  // namespace orvane::platform::ui
