#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::purchases {

// The purchase classes other areas reach by name: the three managers that take the application's
// delegate ("OVInAppPurchaseManager", "OVProductManager", "OVInAppVerifyManager"), and the
// purchase manager's prefetch, which the facade calls when it is created.
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::purchases
