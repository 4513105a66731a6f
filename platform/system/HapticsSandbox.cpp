#include "platform/system/HapticsSandbox.h"

#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/HapticsState.h"

namespace orvane::platform {

namespace detail {

HapticsState& hapticsState() {
  static auto* state = ProcessState::make<HapticsState>("Haptics sandbox", &HapticsSandbox::reset);
  return *state;
}

void recordHaptic(std::string kind, Json details) {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  state.records.push_back({std::move(kind), std::move(details), Clock::monotonic()});
}

std::optional<Error> answerHaptic(std::optional<Error> HapticsState::*error, std::string kind,
                                  Json details) {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  std::optional<Error> failure = state.*error;
  if (failure) details["failed"] = true;
  state.records.push_back({std::move(kind), std::move(details), Clock::monotonic()});
  return failure;
}

}  // namespace detail

namespace {

using detail::HapticsState;
using detail::hapticsState;

void setError(std::optional<Error> HapticsState::*which, std::optional<Error> error) {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  state.*which = std::move(error);
}

std::vector<std::shared_ptr<HapticEngine>> livingEngines() {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  std::vector<std::shared_ptr<HapticEngine>> engines;
  for (const auto& weak : state.engines) {
    if (auto engine = weak.lock()) engines.push_back(std::move(engine));
  }
  return engines;
}

}  // namespace

void HapticsSandbox::setEngineCreationError(std::optional<Error> error) {
  setError(&HapticsState::engineCreationError, std::move(error));
}

void HapticsSandbox::setEngineStartError(std::optional<Error> error) {
  setError(&HapticsState::engineStartError, std::move(error));
}

void HapticsSandbox::setPatternError(std::optional<Error> error) {
  setError(&HapticsState::patternError, std::move(error));
}

void HapticsSandbox::setPlayerCreationError(std::optional<Error> error) {
  setError(&HapticsState::playerCreationError, std::move(error));
}

void HapticsSandbox::setPlayerStartError(std::optional<Error> error) {
  setError(&HapticsState::playerStartError, std::move(error));
}

void HapticsSandbox::setPlayerStopError(std::optional<Error> error) {
  setError(&HapticsState::playerStopError, std::move(error));
}

void HapticsSandbox::resetEngines() {
  detail::recordHaptic("systemReset");
  for (auto& engine : livingEngines()) engine->systemDidReset();
}

void HapticsSandbox::stopEngines(HapticEngineStoppedReason reason) {
  detail::recordHaptic("systemStop", {{"reason", static_cast<int>(reason)}});
  for (auto& engine : livingEngines()) engine->systemDidStop(reason);
}

std::vector<HapticsSandbox::Record> HapticsSandbox::records() {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  return state.records;
}

std::vector<HapticsSandbox::Record> HapticsSandbox::records(const std::string& kind) {
  std::vector<Record> matching;
  for (auto& record : records()) {
    if (record.kind == kind) matching.push_back(std::move(record));
  }
  return matching;
}

void HapticsSandbox::clearRecords() {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  state.records.clear();
}

void HapticsSandbox::reset() {
  auto& state = hapticsState();
  std::lock_guard lock(state.mutex);
  state.engineCreationError.reset();
  state.engineStartError.reset();
  state.patternError.reset();
  state.playerCreationError.reset();
  state.playerStartError.reset();
  state.playerStopError.reset();
  state.records.clear();
  state.engines.clear();
}

}  // namespace orvane::platform
