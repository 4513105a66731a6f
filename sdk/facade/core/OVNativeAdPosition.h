#pragma once

#include <cstdint>

namespace orvane {

// Where the position-based native ad sits. Callers may pass any number: every value but 0 is the
// bottom.
enum OVNativeAdPosition : uint64_t {
  OVNativeAdPositionTop = 0,
  OVNativeAdPositionBottom = 1,
};

}  // namespace orvane
