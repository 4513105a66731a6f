#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace orvane::platform {

// Wall time and monotonic time for the whole process. The host clock by default; the virtual-time
// scheduler installs its own source so that time moves only when a test says so.
class Clock {
 public:
  using Duration = std::chrono::nanoseconds;

  class Source {
   public:
    virtual ~Source() = default;
    virtual Duration wallTime() const = 0;   // since 1970-01-01T00:00:00Z
    virtual Duration monotonic() const = 0;  // since an arbitrary origin
  };

  static Duration wallTime();
  static int64_t nowMillis();  // wall time in milliseconds since 1970
  static double nowSeconds();  // wall time in seconds since 1970, with fractions
  static Duration monotonic();

  // Null restores the host clock.
  static void setSource(std::shared_ptr<const Source> source);
};

}  // namespace orvane::platform
