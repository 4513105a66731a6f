#include "platform/system/FeedbackGenerator.h"

#include "platform/system/HapticsState.h"

namespace orvane::platform {

using detail::recordHaptic;

void ImpactFeedbackGenerator::prepare() {
  recordHaptic("prepare", {{"generator", "impact"}, {"style", static_cast<int>(style_)}});
}

void ImpactFeedbackGenerator::impactOccurred() {
  recordHaptic("impact", {{"style", static_cast<int>(style_)}});
}

void SelectionFeedbackGenerator::prepare() {
  recordHaptic("prepare", {{"generator", "selection"}});
}

void SelectionFeedbackGenerator::selectionChanged() { recordHaptic("selection"); }

void NotificationFeedbackGenerator::prepare() {
  recordHaptic("prepare", {{"generator", "notification"}});
}

void NotificationFeedbackGenerator::notificationOccurred(NotificationFeedbackType type) {
  recordHaptic("notification", {{"type", static_cast<int>(type)}});
}

void playSystemSound(uint32_t soundID) { recordHaptic("systemSound", {{"id", soundID}}); }

}  // namespace orvane::platform
