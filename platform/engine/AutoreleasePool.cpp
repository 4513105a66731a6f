/*
 * Clearing the pool only counts the call and records it in EngineSandbox.
 */
#include "platform/engine/AutoreleasePool.h"

#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

void AutoreleasePool::clear() {
  ++clears_;
  EngineSandbox::record("AutoreleasePool::clear");
}

}  // namespace orvane::platform::engine
