#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::max {

// What other areas, the IronSource start-up and the facade reach by name of the MAX side:
// "OrvaneMAXManager" and the MAX format managers.
void registerMaxClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::max
