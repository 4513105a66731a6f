#include "platform/vendors/max/MaxSandbox.h"

#include <algorithm>
#include <utility>

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

void MaxSandbox::reset() { vendor().reset(); }

CallRecorder& MaxSandbox::recorder() { return vendor().recorder(); }

void MaxSandbox::setCMPError(std::optional<Error> error) {
  vendor().service()->cmpError = std::move(error);
}

void MaxSandbox::setCMPDelay(Duration delay) {
  vendor().service()->cmpDelay = std::max(delay, Duration::zero());
}

}  // namespace orvane::platform::vendors::max
