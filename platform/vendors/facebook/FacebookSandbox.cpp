#include "platform/vendors/facebook/FacebookSandbox.h"

#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

void FacebookSandbox::reset() { vendor().reset(); }

CallRecorder& FacebookSandbox::recorder() { return vendor().recorder(); }

std::vector<FacebookSandbox::Event> FacebookSandbox::events() { return vendor().service()->events; }

std::vector<FacebookSandbox::Event> FacebookSandbox::eventsNamed(std::string_view name) {
  std::vector<Event> named;
  for (auto& event : events()) {
    if (event.name == name) named.push_back(std::move(event));
  }
  return named;
}

}  // namespace orvane::platform::vendors::facebook
