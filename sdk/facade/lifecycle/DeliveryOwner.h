#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/format.h"

namespace orvane::lifecycle {

template <class Traits>
class Delivery;

// The base of the three deliverers: the delivery design they use, and the members all three
// have under the same names. Its members are defined with the design (CallbackDelivery.h) and
// instantiated by each deliverer's source, where its Traits are complete.
template <class Traits>
class DeliveryOwner {
 public:
  // Settings; any thread.
  bool statisticsEnabled() const;
  void setStatisticsEnabled(bool enabled);
  bool debugModeEnabled() const;
  void setDebugModeEnabled(bool enabled);  // stores the switch
  uint64_t maxLogCount() const;
  void setMaxLogCount(uint64_t count);

  // "[<class>] <text>" to the system log in debug mode; formatted only then.
  template <class... Args>
  void logDebug(const char* fmt, const Args&... args) const {
    if (debugModeEnabled()) writeDebugLine(format(fmt, args...));
  }

 protected:
  DeliveryOwner();
  ~DeliveryOwner();

  void writeDebugLine(const std::string& text) const;

  std::shared_ptr<Delivery<Traits>> delivery_;
};

}  // namespace orvane::lifecycle
