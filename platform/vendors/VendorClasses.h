#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::platform::vendors {

// The outside services' classes that the SDK looks up by name (for now ThinkingData's entry
// class). The shell's start-up calls it; tests call the single service's own instead.
void registerClasses(ClassRegistry& registry);

}  // namespace orvane::platform::vendors
