#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::account::consent {

// "OVComplianceManager" for the facade's delegate fan-out (OVAdDelegateReceiverByName) and
// "OVATTManager" for the foundation's and analytics' reads (OVATTManagerByName).
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::account::consent
