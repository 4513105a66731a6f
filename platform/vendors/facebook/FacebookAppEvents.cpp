#include "platform/vendors/facebook/FacebookAppEvents.h"

#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

namespace {

void keep(const std::string& name, std::optional<double> valueToSum, const Json& parameters) {
  if (name.empty()) return;
  vendor().service()->events.push_back(FacebookSandbox::Event{
      name, valueToSum, parameters.is_object() ? parameters : Json::object()});
}

}  // namespace

FacebookAppEvents& FacebookAppEvents::shared() {
  // Stateless: everything it receives goes to the sandbox.
  static FacebookAppEvents instance;
  return instance;
}

void FacebookAppEvents::logEvent(const std::string& name, const Json& parameters) {
  vendor().recorder().record("logEvent", {{"name", name}, {"parameters", parameters}});
  keep(name, std::nullopt, parameters);
}

void FacebookAppEvents::logEvent(const std::string& name, double valueToSum,
                                 const Json& parameters) {
  vendor().recorder().record(
      "logEventValueToSum",
      {{"name", name}, {"valueToSum", valueToSum}, {"parameters", parameters}});
  keep(name, valueToSum, parameters);
}

}  // namespace orvane::platform::vendors::facebook
