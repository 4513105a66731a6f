#pragma once

namespace orvane::shell {

// Registers the engine's hooks and binding modules on the script engine, in this order: a
// before-init hook (JSBClassType::init); a before-cleanup hook (collect garbage, clear the
// autorelease pool, twice); the 21 binding modules, the reflection bridge 14th; an after-cleanup
// hook (clear the pool, then JSBClassType::destroy). Answers true.
bool jsb_register_all_modules();

}  // namespace orvane::shell
