#pragma once

namespace orvane::platform::engine {

// The bindings' table of native classes exposed to script: made before the script engine starts
// and destroyed after it is cleaned up. The stand-in records both calls.
class JSBClassType {
 public:
  static void init();
  static void destroy();
};

}  // namespace orvane::platform::engine
