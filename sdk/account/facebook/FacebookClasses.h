#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::account::facebook {

// "OVFacebookManager" as the lifecycle manager and the user scenes call it by name.
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::account::facebook
