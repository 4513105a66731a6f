#include "sdk/account/consent/ConsentClasses.h"

#include <memory>

#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/consent/OVComplianceManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "sdk/foundation/byname/OVATTManagerByName.h"

namespace orvane::account::consent {

void registerClasses(platform::ClassRegistry& registry) {
  // A lookup while the process is going down finds no manager rather than making it anew.
  registry.registerInstance<OVAdDelegateReceiverByName>(
      "OVComplianceManager",
      []() -> std::shared_ptr<OVAdDelegateReceiverByName> {
        return OVComplianceManager::sharedUnlessTearingDown();
      },
      {"-setDelegate:"});
  registry.registerInstance<OVATTManagerByName>("OVATTManager",
                                                []() -> std::shared_ptr<OVATTManagerByName> {
                                                  return OVATTManager::sharedUnlessTearingDown();
                                                },
                                                {"-isATTAvailable", "-isATTNotDetermined"});
}

}  // namespace orvane::account::consent
