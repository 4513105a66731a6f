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

// A call refused by the platform itself rather than by the sandbox's script.
void recordRefusal(std::string kind, Json details = Json::object()) {
  details["failed"] = true;
  detail::recordHaptic(std::move(kind), std::move(details));
}

}  // namespace

std::shared_ptr<HapticPattern> HapticPattern::withEvents(std::vector<HapticEvent> events,
                                                         std::optional<Error>* error) {
  const Json details = {{"events", events.size()}};
  std::optional<Error> failure;
  if (events.empty()) {
    failure = Error::withDescription(HapticEngine::kErrorDomain, HapticEngine::kErrorInvalidPattern,
                                     "The pattern is empty");
    recordRefusal("pattern", details);
  } else {
    failure = answerHaptic(&HapticsState::patternError, "pattern", details);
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
    recordRefusal("engineCreate");
    fail(error, Error::withDescription(kErrorDomain, kErrorNotSupported,
                                       "The hardware does not support haptics"));
    return nullptr;
  }
  if (auto failure = answerHaptic(&HapticsState::engineCreationError, "engineCreate")) {
    fail(error, *failure);
    return nullptr;
  }
  auto engine = std::make_shared<HapticEngine>();
  auto& state = detail::hapticsState();
  std::lock_guard lock(state.mutex);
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

void HapticEngine::setPlaysHapticsOnly(bool only) {
  playsHapticsOnly_ = only;
  detail::recordHaptic("playsHapticsOnly", {{"value", only}});
}

void HapticEngine::setResetHandler(ResetHandler handler) {
  detail::recordHaptic("resetHandler");
  resetHandler_ = handler ? std::make_shared<ResetHandler>(std::move(handler)) : nullptr;
}

void HapticEngine::setStoppedHandler(StoppedHandler handler) {
  detail::recordHaptic("stoppedHandler");
  stoppedHandler_ = handler ? std::make_shared<StoppedHandler>(std::move(handler)) : nullptr;
}

std::shared_ptr<HapticPatternPlayer> HapticEngine::createPlayerWithPattern(
    const std::shared_ptr<const HapticPattern>& pattern, std::optional<Error>* error) {
  if (!pattern) {
    recordRefusal("playerCreate");
    fail(error, Error::withDescription(kErrorDomain, kErrorInvalidPattern, "No pattern"));
    return nullptr;
  }
  if (auto failure = answerHaptic(&HapticsState::playerCreationError, "playerCreate")) {
    fail(error, *failure);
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
