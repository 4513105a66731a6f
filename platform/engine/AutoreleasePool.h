#pragma once

#include <cstdint>

#include "platform/base/SharedInstance.h"

namespace orvane::platform::engine {

// The engine's pool of objects released at the end of a frame. Nothing is pooled in the stand-in;
// clearing it is counted and recorded ("AutoreleasePool::clear"). Main thread only.
class AutoreleasePool {
 public:
  void clear();
  uint64_t clearCount() const { return clears_; }

 private:
  uint64_t clears_ = 0;
};

// The pools of the process run; the current one is the only one.
class PoolManager : public SharedInstance<PoolManager> {
 public:
  static PoolManager& getInstance() { return ref(); }
  AutoreleasePool& getCurrentPool() { return pool_; }

 private:
  AutoreleasePool pool_;
};

}  // namespace orvane::platform::engine
