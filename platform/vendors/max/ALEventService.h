#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::max {

// The SDK's event service (ALEventService): named events with their parameters, recorded by
// MaxSandbox as "trackEvent". Safe from any thread.
class ALEventService {
 public:
  // `parameters` is a dictionary, or null for none. trackEvent:parameters:
  void trackEvent(const std::string& name, const Json& parameters = Json(nullptr));
};

}  // namespace orvane::platform::vendors::max
