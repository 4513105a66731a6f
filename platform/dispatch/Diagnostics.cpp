#include "platform/dispatch/Diagnostics.h"

#include "platform/base/ProcessState.h"

namespace orvane::platform::dispatch {

Diagnostics& diagnostics() {
  // Read by threads that may outlive exit.
  static auto* counters =
      ProcessState::make<Diagnostics>("dispatch diagnostics", [] { diagnostics().reset(); });
  return *counters;
}

}  // namespace orvane::platform::dispatch
