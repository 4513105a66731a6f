#include "sdk/analytics/AnalyticsClasses.h"

#include "sdk/analytics/notice/OVVersionTipClasses.h"
#include "sdk/analytics/push/OVFirebaseClasses.h"
#include "sdk/analytics/services/AnalyticsServicesClasses.h"

namespace orvane::analytics {

void registerClasses(platform::ClassRegistry& registry) {
  services::registerClasses(registry);
  push::registerFirebaseClasses(registry);
  notice::registerNoticeClasses(registry);
}

}  // namespace orvane::analytics
