#include "sdk/foundation/net/OVNetworkMonitor.h"

#include "platform/base/format.h"
#include "platform/system/SystemLog.h"

namespace orvane {

OVNetworkMonitor& OVNetworkMonitor::sharedManager() { return ref(); }

OVNetworkStatus OVNetworkMonitor::statusForReachability(QWReachabilityStatus status) {
  switch (status) {
    case QWReachabilityStatusNotReachable:
      return OVNetworkStatusNone;
    case QWReachabilityStatusReachableViaWiFi:
      return OVNetworkStatusWiFi;
    case QWReachabilityStatusReachableViaWWAN:
      return OVNetworkStatusCellular;
    default:
      return OVNetworkStatusUnknown;
  }
}

void OVNetworkMonitor::startMonitoring() {
  auto reachability = QWNetworkReachabilityManager::shared();
  if (auto previous = reachabilityCallbackIdentifier(); previous && !previous->empty()) {
    reachability->removeReachabilityStatusChangeBlockWithIdentifier(previous);
  }
  std::weak_ptr<OVNetworkMonitor> weakSelf = weak_from_this();
  auto identifier =
      reachability->addReachabilityStatusChangeBlock([weakSelf](QWReachabilityStatus status) {
        auto self = weakSelf.lock();
        if (!self) return;
        const OVNetworkStatus mapped = statusForReachability(status);
        self->setCurrentStatus(mapped);
        platform::SystemLog::write("com.orvane", "OVNetworkMonitor", platform::LogType::Default,
                                   true, format("[Network] 当前网络状态: %ld", mapped));
        if (auto callback = self->networkStatusChanged()) callback(mapped);
      });
  {
    std::lock_guard lock(mutex_);
    reachabilityCallbackIdentifier_ = std::move(identifier);
  }
  reachability->startMonitoring();
}

void OVNetworkMonitor::stopMonitoring() {
  auto reachability = QWNetworkReachabilityManager::shared();
  std::optional<std::string> identifier;
  {
    std::lock_guard lock(mutex_);
    identifier = std::move(reachabilityCallbackIdentifier_);
    reachabilityCallbackIdentifier_.reset();
  }
  if (identifier && !identifier->empty()) {
    reachability->removeReachabilityStatusChangeBlockWithIdentifier(identifier);
  }
  reachability->stopMonitoring();
}

OVNetworkMonitor::StatusChanged OVNetworkMonitor::networkStatusChanged() const {
  std::lock_guard lock(mutex_);
  return networkStatusChanged_;
}

void OVNetworkMonitor::setNetworkStatusChanged(StatusChanged callback) {
  std::lock_guard lock(mutex_);
  networkStatusChanged_ = std::move(callback);
}

std::optional<std::string> OVNetworkMonitor::reachabilityCallbackIdentifier() const {
  std::lock_guard lock(mutex_);
  return reachabilityCallbackIdentifier_;
}

}  // namespace orvane
