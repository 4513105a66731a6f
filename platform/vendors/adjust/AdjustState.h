#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/adjust/AdjustAdRevenue.h"
#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustEvent.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::adjust::detail {

// The service's side: its answers and what it received.
struct AdjustService {
  std::optional<AdjustAttribution> attribution;
  std::optional<std::string> adid = std::string(AdjustSandbox::kDefaultAdid);
  SandboxDelivery attributionDelivery = SandboxDelivery::now();
  SandboxDelivery adidDelivery = SandboxDelivery::now();
  std::vector<AdjustEvent> events;
  std::vector<AdjustAdRevenue> adRevenues;
};

// This process run's instance and parameters.
struct AdjustRun {
  std::optional<AdjustConfig> config;
  Json partnerParameters = Json::object();
  Json callbackParameters = Json::object();
};

using AdjustVendor = VendorSandbox<AdjustService, AdjustRun>;

inline AdjustVendor& vendor() { return AdjustVendor::instance(); }

}  // namespace orvane::platform::vendors::adjust::detail
