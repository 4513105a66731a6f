#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads {

// Every ad class that other areas or the game script reach by name: the scene-name tables, the
// IronSource start-up and format managers. Also installs the interstitial interceptor's touch
// hook (once per process run), which needs the UI model's "UIApplication" class registered first.
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads
