#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"

namespace orvane {

using OVNetworkStatus = int64_t;
enum : int64_t {
  OVNetworkStatusUnknown = -1,
  OVNetworkStatusNone = 0,
  OVNetworkStatusCellular = 1,
  OVNetworkStatusWiFi = 2,
};

// The facade's view of reachability: the status in the facade's numbering, the last value, and
// one status callback, called on the main queue with each report.
class OVNetworkMonitor : public std::enable_shared_from_this<OVNetworkMonitor>,
                         public platform::SharedInstance<OVNetworkMonitor> {
 public:
  using StatusChanged = std::function<void(OVNetworkStatus status)>;

  explicit OVNetworkMonitor(Key) {}
  static OVNetworkMonitor& sharedManager();

  // A second start never registers twice.
  void startMonitoring();
  // Also stops the shared reachability manager's path reports.
  void stopMonitoring();

  OVNetworkStatus currentStatus() const { return currentStatus_.load(); }
  void setCurrentStatus(OVNetworkStatus status) { currentStatus_.store(status); }
  StatusChanged networkStatusChanged() const;
  void setNetworkStatusChanged(StatusChanged callback);
  std::optional<std::string> reachabilityCallbackIdentifier() const;

  // 0 → 0, 1 → 2, 2 → 1, anything else → -1.
  static OVNetworkStatus statusForReachability(QWReachabilityStatus status);

 private:
  std::atomic<OVNetworkStatus> currentStatus_{OVNetworkStatusUnknown};
  mutable std::mutex mutex_;
  StatusChanged networkStatusChanged_;
  std::optional<std::string> reachabilityCallbackIdentifier_;
};

}  // namespace orvane
