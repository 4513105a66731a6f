#include "platform/vendors/firebase/FirebaseSandbox.h"

#include <string>
#include <utility>

#include "platform/vendors/firebase/FirebaseState.h"

namespace orvane::platform::vendors::firebase {

using detail::vendor;

void FirebaseSandbox::reset() { vendor().reset(); }

CallRecorder& FirebaseSandbox::recorder() { return vendor().recorder(); }

std::vector<FirebaseSandbox::Event> FirebaseSandbox::events() { return vendor().service()->events; }

std::vector<FirebaseSandbox::Event> FirebaseSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

std::optional<std::string> FirebaseSandbox::userProperty(std::string_view name) {
  auto service = vendor().service();
  const auto& properties = service->userProperties;
  auto found = properties.find(std::string(name));
  if (found == properties.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Json FirebaseSandbox::userProperties() { return vendor().service()->userProperties; }

std::optional<std::string> FirebaseSandbox::userId() { return vendor().service()->userId; }

bool FirebaseSandbox::isConfigured() {
  auto run = vendor().run();
  return run && run->defaultApp != nullptr;
}

}  // namespace orvane::platform::vendors::firebase
