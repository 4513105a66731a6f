#include "sdk/facade/core/FacadeClasses.h"

#include <memory>
#include <string>
#include <vector>

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"

namespace orvane::facade {

void registerClasses(platform::ClassRegistry& registry) {
  registry.registerInstance<OrvaneSDKPublicByName>(
      "OrvaneSDKPublic",
      []() -> std::shared_ptr<OrvaneSDKPublicByName> {
        return OrvaneSDKPublic::sharedUnlessTearingDown();
      },
      {"-executeAutoLoginAndStrategyFlow", "-executeStrategyAPIs", "-activeSDKType",
       "-getNetworkInfo",
       "-reportEventWithName:parameters:", "-startNetworkMonitoringWithCallback:", "-fetchIPGeo"});
  // The information screen's buy row.
  registry.registerClass("OrvaneSDKPublic",
                         {{"-launchInAppPurchase:", [](const std::vector<Json>& args) -> Json {
                             auto facade = OrvaneSDKPublic::sharedUnlessTearingDown();
                             if (facade && !args.empty() && args[0].is_string()) {
                               facade->launchInAppPurchase(args[0].get<std::string>());
                             }
                             return nullptr;
                           }}});
}

}  // namespace orvane::facade
