#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads::max {

// "OrvaneMAXSplashManager": the MAX start-up's signal, the lifecycle manager's and the ad
// operations' show and switch, and the delegate hand-over.
void registerSplashClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads::max
