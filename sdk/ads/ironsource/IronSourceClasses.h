#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::ironsource {

// "OVIronsourceManager": the facade's slice (initIronSource) and, for the script and tools, its
// class operation shareIronSourceManager and the debug reset of the revenue tiers.
void registerIronSourceClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::ironsource
