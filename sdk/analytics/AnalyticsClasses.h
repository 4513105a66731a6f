#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics {

// Every analytics class that other areas reach by name: the services' (ThinkingData, the player
// profile, Adjust), push messaging's ("OVFirebaseManager", "KVFCMPushService") and the
// version-update notice's ("OVVersionTipAnnouncementManager").
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics
