#pragma once

#include <atomic>

#include "platform/base/SharedInstance.h"

namespace orvane {

// The one setting of the SDK's ad configuration that the consent sequence reads: its debug flag
// (the shared OVAdConfig's isDebugMode), which picks the consent service's debug settings and the
// longer list of US states. Until the consent area links that record, the flag lives here, off in
// every new process as the record's is. Safe from any thread.
class OVComplianceAdConfig : public platform::SharedInstance<OVComplianceAdConfig> {
 public:
  explicit OVComplianceAdConfig(Key) {}
  static OVComplianceAdConfig& sharedConfig() { return ref(); }

  bool isDebugMode() const { return debugMode_.load(std::memory_order_acquire); }
  void setDebugMode(bool debugMode) { debugMode_.store(debugMode, std::memory_order_release); }

 private:
  std::atomic<bool> debugMode_{false};
};

}  // namespace orvane
