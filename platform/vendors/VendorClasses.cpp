#include "platform/vendors/VendorClasses.h"

#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"

namespace orvane::platform::vendors {

void registerClasses(ClassRegistry& registry) { thinkingdata::registerClasses(registry); }

}  // namespace orvane::platform::vendors
