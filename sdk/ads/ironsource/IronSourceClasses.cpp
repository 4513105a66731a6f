/*
 * Makes the IronSource manager reachable by class and selector name through the class registry.
 * Every entry looks the manager up through sharedUnlessTearingDown() when it is called, so no
 * entry holds on to an instance.
 */
#include "sdk/ads/ironsource/IronSourceClasses.h"

#include <memory>

#include "sdk/ads/ironsource/OVIronsourceManager.h"

namespace orvane::ads::ironsource {

void registerIronSourceClasses(platform::ClassRegistry& registry) {
  registry.registerClass("OVIronsourceManager",
                         {{"+shareIronSourceManager",
                           [](const std::vector<Json>&) {
                             // Returns whether the manager is available, as a boolean, not the
                             // manager itself.
                             return Json(OVIronsourceManager::sharedUnlessTearingDown() != nullptr);
                           }},
                          {"-qw_resetRevenueMilestonesForDebug", [](const std::vector<Json>&) {
                             // During teardown the reset is skipped, and the caller gets the same
                             // null result as after a reset.
                             if (auto manager = OVIronsourceManager::sharedUnlessTearingDown()) {
                               manager->qw_resetRevenueMilestonesForDebug();
                             }
                             return Json(nullptr);
                           }}});
  registry.registerInstance<OVIronsourceManagerByName>(
      "OVIronsourceManager",
      []() -> std::shared_ptr<OVIronsourceManagerByName> {
        return OVIronsourceManager::sharedUnlessTearingDown();
      },
      {"-initIronSource"});
}

}  // namespace orvane::ads::ironsource
