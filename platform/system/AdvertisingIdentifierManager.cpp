#include "platform/system/AdvertisingIdentifierManager.h"

#include "platform/system/Device.h"

namespace orvane::platform {

AdvertisingIdentifierManager& AdvertisingIdentifierManager::sharedManager() { return ref(); }

UUID AdvertisingIdentifierManager::advertisingIdentifier() const {
  DeviceProfile profile = Device::Sandbox::profile();
  if (profile.trackingStatus != TrackingAuthorizationStatus::Authorized) return UUID(UUID::Bytes{});
  return profile.resolvedAdvertisingIdentifier();
}

bool AdvertisingIdentifierManager::isAdvertisingTrackingEnabled() const {
  DeviceProfile profile = Device::Sandbox::profile();
  return profile.advertisingTrackingEnabled.value_or(profile.trackingStatus ==
                                                     TrackingAuthorizationStatus::Authorized);
}

}  // namespace orvane::platform
