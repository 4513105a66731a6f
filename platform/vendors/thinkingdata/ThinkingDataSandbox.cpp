#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"

#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/vendors/thinkingdata/ThinkingDataState.h"

namespace orvane::platform::vendors::thinkingdata {

namespace detail {

ServiceState& serviceState() {
  // The outside world outlives every process run; it is reset between tests.
  static auto* state = platform::ProcessState::make<ServiceState>("ThinkingDataSandbox",
                                                                  &ThinkingDataSandbox::reset);
  return *state;
}

std::shared_ptr<ProcessState> processState() {
  // A late call while the process is torn down must neither abort nor create state anew.
  return ProcessState::sharedUnlessTearingDown();
}

}  // namespace detail

void ThinkingDataSandbox::reset() {
  auto& state = detail::serviceState();
  state.recorder.clear();
  std::lock_guard lock(state.mutex);
  state.deviceId = kDefaultDeviceId;
  state.distinctId = kDefaultDistinctId;
  state.accountId.reset();
  state.superProperties = Json::object();
  state.userProperties = Json::object();
  state.events.clear();
}

CallRecorder& ThinkingDataSandbox::recorder() { return detail::serviceState().recorder; }

void ThinkingDataSandbox::setDeviceId(std::string deviceId) {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  state.deviceId = std::move(deviceId);
}

void ThinkingDataSandbox::setDistinctId(std::string distinctId) {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  state.distinctId = std::move(distinctId);
}

std::optional<std::string> ThinkingDataSandbox::accountId() {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  return state.accountId;
}

Json ThinkingDataSandbox::superProperties() {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  return state.superProperties;
}

Json ThinkingDataSandbox::userProperties() {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  return state.userProperties;
}

std::vector<ThinkingDataSandbox::Event> ThinkingDataSandbox::events() {
  auto& state = detail::serviceState();
  std::lock_guard lock(state.mutex);
  return state.events;
}

std::vector<ThinkingDataSandbox::Event> ThinkingDataSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

std::vector<TDConfig> ThinkingDataSandbox::startedInstances() {
  auto process = detail::processState();
  if (!process) return {};
  std::lock_guard lock(process->mutex);
  return process->instances;
}

bool ThinkingDataSandbox::isStarted() { return !startedInstances().empty(); }

}  // namespace orvane::platform::vendors::thinkingdata
