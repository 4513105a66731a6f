// OrvaneSDKPublic's network information, also reached by name.

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"

namespace orvane {

Json OrvaneSDKPublic::getNetworkInfo() const {
  return KVDeviceInfoService::sharedService().getNetworkInfo();
}

}  // namespace orvane
