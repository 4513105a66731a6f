#pragma once

#include <memory>

#include "platform/base/SharedInstance.h"
#include "platform/vendors/max/ALCMPService.h"

namespace orvane::platform::vendors::max {

// The AppLovin MAX SDK's shared object (ALSdk), as far as the SDK uses it so far: its consent
// service. One per process run.
class ALSdk : public SharedInstance<ALSdk> {
 public:
  static ALSdk& shared() { return ref(); }

  ALCMPService& cmpService() { return cmpService_; }

 private:
  ALCMPService cmpService_;
};

}  // namespace orvane::platform::vendors::max
