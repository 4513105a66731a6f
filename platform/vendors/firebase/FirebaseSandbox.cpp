#include "platform/vendors/firebase/FirebaseSandbox.h"

#include <string>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/vendors/firebase/FirebaseState.h"

namespace orvane::platform::vendors::firebase {

namespace detail {

ServiceState& serviceState() {
  // The outside world outlives every process run; it is reset between tests.
  static auto* state =
      platform::ProcessState::make<ServiceState>("FirebaseSandbox", &FirebaseSandbox::reset);
  return *state;
}

std::shared_ptr<ProcessState> processState() {
  // A late call while the process is torn down must neither abort nor create state anew.
  return ProcessState::sharedUnlessTearingDown();
}

}  // namespace detail

namespace {

detail::ServiceState& service() { return detail::serviceState(); }

}  // namespace

void FirebaseSandbox::reset() {
  service().recorder.clear();
  std::lock_guard lock(service().mutex);
  service().events.clear();
  service().userProperties = Json::object();
  service().userId.reset();
}

CallRecorder& FirebaseSandbox::recorder() { return service().recorder; }

std::vector<FirebaseSandbox::Event> FirebaseSandbox::events() {
  std::lock_guard lock(service().mutex);
  return service().events;
}

std::vector<FirebaseSandbox::Event> FirebaseSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

std::optional<std::string> FirebaseSandbox::userProperty(std::string_view name) {
  std::lock_guard lock(service().mutex);
  const auto& properties = service().userProperties;
  auto found = properties.find(std::string(name));
  if (found == properties.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Json FirebaseSandbox::userProperties() {
  std::lock_guard lock(service().mutex);
  return service().userProperties;
}

std::optional<std::string> FirebaseSandbox::userId() {
  std::lock_guard lock(service().mutex);
  return service().userId;
}

bool FirebaseSandbox::isConfigured() {
  auto process = detail::processState();
  if (!process) return false;
  std::lock_guard lock(process->mutex);
  return process->defaultApp != nullptr;
}

}  // namespace orvane::platform::vendors::firebase
