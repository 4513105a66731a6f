#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::analytics::push {

// "OVFirebaseManager" (the OVFirebaseManagerByName slice, standing for its shared manager) and
// "KVFCMPushService" (the KVFCMPushServiceByName slice, standing for its shared service), as the
// facade's lifecycle machinery, push hooks and analytics operations call them by name.
void registerFirebaseClasses(platform::ClassRegistry& registry);

}  // namespace orvane::analytics::push
