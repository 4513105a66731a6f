#include "sdk/facade/core/FacadeClasses.h"

#include <memory>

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
       "-reportEventWithName:parameters:", "-startNetworkMonitoringWithCallback:", "-isRemoveAd:"});
}

}  // namespace orvane::facade
