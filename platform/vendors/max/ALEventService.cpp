/*
 * Turns each tracked event into a "trackEvent" record holding its name and parameters; nothing is
 * sent or answered.
 */
#include "platform/vendors/max/ALEventService.h"

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

void ALEventService::trackEvent(const std::string& name, const Json& parameters) {
  detail::vendor().recorder().record("trackEvent", {{"name", name}, {"parameters", parameters}});
}

}  // namespace orvane::platform::vendors::max
