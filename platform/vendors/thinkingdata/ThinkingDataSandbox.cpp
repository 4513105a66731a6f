#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"

#include <utility>

#include "platform/vendors/thinkingdata/ThinkingDataState.h"

namespace orvane::platform::vendors::thinkingdata {

using detail::vendor;

void ThinkingDataSandbox::reset() { vendor().reset(); }

CallRecorder& ThinkingDataSandbox::recorder() { return vendor().recorder(); }

void ThinkingDataSandbox::setDeviceId(std::string deviceId) {
  vendor().service()->deviceId = std::move(deviceId);
}

void ThinkingDataSandbox::setDistinctId(std::string distinctId) {
  vendor().service()->distinctId = std::move(distinctId);
}

std::optional<std::string> ThinkingDataSandbox::accountId() {
  return vendor().service()->accountId;
}

Json ThinkingDataSandbox::superProperties() { return vendor().service()->superProperties; }

Json ThinkingDataSandbox::userProperties() { return vendor().service()->userProperties; }

std::vector<ThinkingDataSandbox::Event> ThinkingDataSandbox::events() {
  return vendor().service()->events;
}

std::vector<ThinkingDataSandbox::Event> ThinkingDataSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

std::vector<TDConfig> ThinkingDataSandbox::startedInstances() {
  auto run = vendor().run();
  return run ? run->instances : std::vector<TDConfig>{};
}

bool ThinkingDataSandbox::isStarted() { return !startedInstances().empty(); }

}  // namespace orvane::platform::vendors::thinkingdata
