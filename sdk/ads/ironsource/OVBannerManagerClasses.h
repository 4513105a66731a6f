#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::ironsource {

// "OVBannerManager": the start-up's wiring, the facade's plain show and hide, the delegate
// fan-out and the banner scene router's target.
void registerBannerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::ironsource
