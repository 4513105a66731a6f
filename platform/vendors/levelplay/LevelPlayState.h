#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/vendors/levelplay/LPMImpressionData.h"
#include "platform/vendors/levelplay/LPMInitRequest.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::levelplay::detail {

// The service's side: how it answers a start, and what it received.
struct LevelPlayService {
  std::optional<Error> initError;  // none: starts succeed
  SandboxDelivery initDelivery = SandboxDelivery::now();
  std::vector<LPMInitRequest> initRequests;
};

// This process run's delegates.
struct LevelPlayRun {
  std::vector<std::weak_ptr<LPMImpressionDataDelegate>> impressionDelegates;
};

using LevelPlayVendor = VendorSandbox<LevelPlayService, LevelPlayRun>;

inline LevelPlayVendor& vendor() { return LevelPlayVendor::instance(); }

}  // namespace orvane::platform::vendors::levelplay::detail
