#pragma once

namespace orvane {

// What the foundation and analytics read of the tracking-permission manager, found by the class
// name "OVATTManager"; the registered getter stands for its `sharedManager`. Its end is announced
// with "OVATTManagerDidCompleteNotification".
struct OVATTManagerByName {
  virtual ~OVATTManagerByName() = default;

  // The tracking-permission prompt exists on this system.
  virtual bool isATTAvailable() const = 0;
  // The player has not answered the prompt yet.
  virtual bool isATTNotDetermined() const = 0;
};

}  // namespace orvane
