/*
 * Both calls only append their own name to the sandbox's record; no table is kept.
 */
#include "platform/engine/JSBClassType.h"

#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

void JSBClassType::init() { EngineSandbox::record("JSBClassType::init"); }

void JSBClassType::destroy() { EngineSandbox::record("JSBClassType::destroy"); }

}  // namespace orvane::platform::engine
