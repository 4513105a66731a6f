#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::ironsource {

// The IronSource format managers by their class names: the facade's delegate fan-out
// (setDelegate:), the IronSource start-up's wiring (the shared-instance getters, irDelegate,
// switchToSecondaryAdIfNeeded, interstitialDelegate) and the interstitial show target.
void registerFormatClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::ironsource
