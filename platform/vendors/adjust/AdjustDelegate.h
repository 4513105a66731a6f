#pragma once

#include <optional>

#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustTrackingResults.h"

namespace orvane::platform::vendors::adjust {

// Told by the Adjust service, on a thread of the service's own (never the main queue), of a new
// attribution and of the outcome of each event and session it sent. Every method is optional.
class AdjustDelegate {
 public:
  virtual ~AdjustDelegate() = default;

  // The attribution may be missing, as the service may report none.
  virtual void attributionChanged(const std::optional<AdjustAttribution>& attribution) {
    (void)attribution;
  }
  virtual void eventTrackingSucceeded(const AdjustEventSuccess& success) { (void)success; }
  virtual void eventTrackingFailed(const AdjustEventFailure& failure) { (void)failure; }
  virtual void sessionTrackingSucceeded(const AdjustSessionSuccess& success) { (void)success; }
  virtual void sessionTrackingFailed(const AdjustSessionFailure& failure) { (void)failure; }
};

}  // namespace orvane::platform::vendors::adjust
