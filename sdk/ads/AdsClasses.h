#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::ads {

// Every ad class that other areas or the game script reach by name: the scene-name tables and the IronSource start-up.
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::ads
