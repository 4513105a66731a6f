#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics::services {

// The analytics services that lower layers reach by name: "OVThinkingManager" (the
// OVThinkingManagerByName slice, standing for its shared manager) and "OVUserProfileManager"
// ("-handleLoginDeviceUUIDUpdate:" / "+handleLoginDeviceUUIDUpdate:" with the new UUID text).
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics::services
