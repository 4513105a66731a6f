#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/SharedInstance.h"

namespace orvane {

// The server roles of the SDK and their addresses. Every role is served by the deployment's API
// server in both modes, so the table only names the roles and logs the configuration.
class OVDomainManager : public std::enable_shared_from_this<OVDomainManager>,
                        public platform::SharedInstance<OVDomainManager> {
 public:
  enum : int64_t {
    OVDomainTypeAdStrategy = 0,
    OVDomainTypeProductStrategy = 1,
    OVDomainTypeLogin = 2,
    OVDomainTypeInAppPurchase = 3,
  };

  explicit OVDomainManager(Key) {}
  static OVDomainManager& sharedManager();
  static OVDomainManager& sharedInstance() { return sharedManager(); }
  void didCreate();

  bool isDebugMode() const { return debugMode_.load(); }
  std::string domainForType(int64_t type) const;         // domainForType:
  static std::string stringForDomainType(int64_t type);  // stringForDomainType:
  void switchToProduction();
  void switchToDebug();
  std::string currentEnvironmentDescription() const;
  void logCurrentDomainConfiguration() const;

 private:
  std::atomic<bool> debugMode_{false};
};

}  // namespace orvane
