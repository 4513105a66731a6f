#pragma once

#include <optional>

#include "platform/base/Error.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::max::detail {

// The service's side: how its operations end.
struct MaxService {
  std::optional<Error> cmpError;
  dispatch::Duration cmpDelay{0};
};

using MaxVendor = VendorSandbox<MaxService>;

inline MaxVendor& vendor() { return MaxVendor::instance(); }

}  // namespace orvane::platform::vendors::max::detail
