#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics::services {

// "OVAdjustManager" as the launch sequence and the commercial policy call it by name:
// "+sharedManager", "-AdjustConfigInit" and "-adjustCustomEventWithCustomId:" (a string id;
// anything else is refused, and the call still answers null).
void registerAdjustClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics::services
