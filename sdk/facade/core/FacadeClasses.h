#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::facade {

// Every facade class that lower areas reach by name: "OrvaneSDKPublic".
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::facade
