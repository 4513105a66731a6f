#pragma once

#include "platform/base/SharedInstance.h"
#include "platform/base/UUID.h"

namespace orvane::platform {

// The advertising identifier (ASIdentifierManager), from the current device profile. Safe to call
// from any thread.
class AdvertisingIdentifierManager : public SharedInstance<AdvertisingIdentifierManager> {
 public:
  static AdvertisingIdentifierManager& sharedManager();

  // All zeros ("00000000-0000-0000-0000-000000000000") unless tracking is authorised, as the
  // platform does.
  UUID advertisingIdentifier() const;
  // The legacy flag: what the profile says, else whether tracking is authorised.
  bool isAdvertisingTrackingEnabled() const;
};

}  // namespace orvane::platform
