#include "sdk/analytics/services/AnalyticsServicesClasses.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/analytics/services/OVAdjustClasses.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"

namespace orvane::analytics::services {

namespace {

Json handleLoginDeviceUUIDUpdate(const std::vector<Json>& args) {
  if (!args.empty() && args.front().is_string()) {
    OVUserProfileManager::handleLoginDeviceUUIDUpdate(args.front().get<std::string>());
  }
  return Json(nullptr);
}

}  // namespace

void registerClasses(platform::ClassRegistry& registry) {
  registry.registerInstance<OVThinkingManagerByName>(
      "OVThinkingManager",
      []() -> std::shared_ptr<OVThinkingManagerByName> {
        // A lookup while the process is going down finds no gateway rather than re-creating it.
        return OVThinkingManager::sharedUnlessTearingDown();
      },
      {"-thinkingTrackEventWithKey:properties:"});
  registry.registerClass("OVUserProfileManager",
                         {{"-handleLoginDeviceUUIDUpdate:", handleLoginDeviceUUIDUpdate},
                          {"+handleLoginDeviceUUIDUpdate:", handleLoginDeviceUUIDUpdate}});
  registerAdjustClasses(registry);
}

}  // namespace orvane::analytics::services
