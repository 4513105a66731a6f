#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics::services {

// The analytics services that other areas reach by name: "OVThinkingManager" (the
// OVThinkingManagerByName slice, standing for its shared manager), "OVUserProfileManager"
// ("-handleLoginDeviceUUIDUpdate:" / "+handleLoginDeviceUUIDUpdate:" with the new UUID text),
// "OVAdjustManager" (OVAdjustClasses.h).
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics::services
