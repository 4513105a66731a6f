#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::account {

// Every account class that other areas reach by name.
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::account
