#pragma once

#include <functional>
#include <memory>

#include "platform/base/SharedInstance.h"
#include "platform/vendors/max/ALCMPService.h"
#include "platform/vendors/max/ALEventService.h"
#include "platform/vendors/max/ALSdkConfiguration.h"
#include "platform/vendors/max/ALSdkSettings.h"

namespace orvane::platform::vendors::max {

// The AppLovin MAX SDK's shared object (ALSdk): its settings, its start, its event service and its
// consent service. One per process run.
class ALSdk : public SharedInstance<ALSdk> {
 public:
  using InitializationCompletion = std::function<void(const ALSdkConfiguration&)>;

  static ALSdk& shared() { return ref(); }

  ALSdkSettings& settings() { return settings_; }
  ALEventService& eventService() { return eventService_; }
  ALCMPService& cmpService() { return cmpService_; }

  // Starts the SDK (recorded as "initialize" with "sdkKey" and "mediationProvider"). The
  // completion hears the SDK's configuration on the main queue, when and if MaxSandbox lets it;
  // every call is answered on its own. Safe from any thread.
  void initializeWithConfiguration(
      const ALSdkInitializationConfiguration& configuration,
      InitializationCompletion completion);  // initializeWithConfiguration:completionHandler:
  // A start has been answered in this process run.
  bool isInitialized() const;

 private:
  ALSdkSettings settings_;
  ALEventService eventService_;
  ALCMPService cmpService_;
};

}  // namespace orvane::platform::vendors::max
