#pragma once

#include <memory>

#include "sdk/facade/OVAdDelegate.h"

namespace orvane {

// What the facade's setAdDelegate hands the application's delegate to. Every manager that calls
// the application back (the ad format managers, the purchase, product and order managers, the
// consent manager) registers this slice under its own class name; the registered getter stands
// for its shared instance. A manager that is not registered is skipped, so one joins the fan-out
// by registering. Called on the main thread; a later call replaces the delegate, an expired
// pointer clears it.
struct OVAdDelegateReceiverByName {
  virtual ~OVAdDelegateReceiverByName() = default;

  // The manager keeps the delegate without owning it.
  virtual void setDelegate(std::weak_ptr<OVAdDelegate> delegate) = 0;  // setDelegate:
};

}  // namespace orvane
