#include "platform/system/HapticEngine.h"

#include <utility>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/system/Device.h"
#include "platform/system/HapticsState.h"

namespace orvane::platform {

namespace {

using detail::answerHaptic;
using detail::HapticsState;

Json eventDetails(const HapticPattern& pattern) {
  if (pattern.events().empty()) return Json::object();
  const HapticEvent& event = pattern.events().front();
  return {
      {"duration", event.duration}, {"intensity", event.intensity}, {"sharpness", event.sharpness}};
}

void fail(std::optional<Error>* out, Error error) {
  if (out) *out = std::move(error);
}

}  // namespace

std::shared_ptr<HapticPattern> HapticPattern::withEvents(std::vector<HapticEvent> events,
                                                         std::optional<Error>* error) {
  auto& state = detail::hapticsState();
  std::optional<Error> failure;
  {
    std::lock_guard lock(state.mutex);
    failure = state.patternError;
  }
  if (!failure && events.empty()) {
    failure = Error::withDescription(HapticEngine::kErrorDomain, HapticEngine::kErrorInvalidPattern,
                                     "The pattern is empty");
  }
  if (failure) {
    fail(error, *failure);
    return nullptr;
  }
  return std::make_shared<HapticPattern>(std::move(events));
}

std::optional<Error> HapticPatternPlayer::startAtTime(double /*time*/) {
  return answerHaptic(&HapticsState::playerStartError, "playerStart", eventDetails(*pattern_));
}

std::optional<Error> HapticPatternPlayer::stopAtTime(double /*time*/) {
  return answerHaptic(&HapticsState::playerStopError, "playerStop");
}

HapticEngine::Capabilities HapticEngine::capabilitiesForHardware() {
  return {Device::Sandbox::profile().supportsHaptics};
}

std::shared_ptr<HapticEngine> HapticEngine::make(std::optional<Error>* error) {
  if (!capabilitiesForHardware().supportsHaptics) {
    fail(error, Error::withDescription(kErrorDomain, kErrorNotSupported,
                                       "The hardware does not support haptics"));
    return nullptr;
  }
  auto& state = detail::hapticsState();
  std::lock_guard lock(state.mutex);
  if (state.engineCreationError) {
    fail(error, *state.engineCreationError);
    return nullptr;
  }
  auto engine = std::make_shared<HapticEngine>();
  std::erase_if(state.engines,
                [](const std::weak_ptr<HapticEngine>& each) { return each.expired(); });
  state.engines.push_back(engine);
  return engine;
}

std::optional<Error> HapticEngine::start() {
  auto failure = answerHaptic(&HapticsState::engineStartError, "engineStart");
  if (!failure) running_ = true;
  return failure;
}

void HapticEngine::stop() {
  running_ = false;
  detail::recordHaptic("engineStop");
}

void HapticEngine::setResetHandler(ResetHandler handler) {
  resetHandler_ = handler ? std::make_shared<ResetHandler>(std::move(handler)) : nullptr;
}

void HapticEngine::setStoppedHandler(StoppedHandler handler) {
  stoppedHandler_ = handler ? std::make_shared<StoppedHandler>(std::move(handler)) : nullptr;
}

std::shared_ptr<HapticPatternPlayer> HapticEngine::createPlayerWithPattern(
    const std::shared_ptr<const HapticPattern>& pattern, std::optional<Error>* error) {
  if (!pattern) {
    fail(error, Error::withDescription(kErrorDomain, kErrorInvalidPattern, "No pattern"));
    return nullptr;
  }
  auto& state = detail::hapticsState();
  std::lock_guard lock(state.mutex);
  if (state.playerCreationError) {
    fail(error, *state.playerCreationError);
    return nullptr;
  }
  return std::make_shared<HapticPatternPlayer>(pattern);
}

// The system's calls come on a thread of its own; the engine stops running at once.
void HapticEngine::systemDidReset() {
  running_ = false;
  if (auto handler = resetHandler_) dispatch::globalQueue().async([handler] { (*handler)(); });
}

void HapticEngine::systemDidStop(HapticEngineStoppedReason reason) {
  running_ = false;
  if (auto handler = stoppedHandler_) {
    dispatch::globalQueue().async([handler, reason] { (*handler)(reason); });
  }
}

}  // namespace orvane::platform
