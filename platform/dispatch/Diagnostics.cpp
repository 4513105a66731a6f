#include "platform/dispatch/Diagnostics.h"

namespace orvane::platform::dispatch {

Diagnostics& diagnostics() {
  static Diagnostics* counters = new Diagnostics();  // read by threads that may outlive exit
  return *counters;
}

}  // namespace orvane::platform::dispatch
