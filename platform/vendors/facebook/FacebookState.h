#pragma once

#include <vector>

#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

namespace orvane::platform::vendors::facebook::detail {

// The outside world's side: what reached the Facebook service.
struct FacebookService {
  std::vector<FacebookSandbox::Event> events;
};

using FacebookVendor = VendorSandbox<FacebookService>;

inline FacebookVendor& vendor() { return FacebookVendor::instance(); }

}  // namespace orvane::platform::vendors::facebook::detail
