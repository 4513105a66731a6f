#pragma once

#include "sdk/analytics/services/OVAdjustAttributionInfo.h"

namespace orvane {

// Told by OVAdjustManager how the attribution wait ended and of each attribution that arrives;
// implemented by the facade. Both calls come on the main queue.
class OVAdjustDelegate {
 public:
  virtual ~OVAdjustDelegate() = default;

  // true: an attribution arrived; false: the wait timed out.
  virtual void onAdjustCallBack(bool hasAttribution) { (void)hasAttribution; }  // onAdjustCallBack:
  // onAdjustAttributionChanged:
  virtual void onAdjustAttributionChanged(const OVAdjustAttributionInfo& attribution) {
    (void)attribution;
  }
};

}  // namespace orvane
