#include "sdk/foundation/net/QWNetworkReachabilityManager.h"

#include <vector>

#include "platform/base/UUID.h"
#include "platform/dispatch/Dispatch.h"

namespace orvane {

QWNetworkReachabilityManager& QWNetworkReachabilityManager::sharedManager() { return ref(); }

QWNetworkReachabilityManager::QWNetworkReachabilityManager(Key)
    : monitorQueue_(platform::dispatch::Queue::serial(kMonitorQueueLabel)) {}

void QWNetworkReachabilityManager::startMonitoring() {
  if (pathMonitor()) stopMonitoring();
  auto monitor = platform::PathMonitor::create();
  std::weak_ptr<QWNetworkReachabilityManager> weakSelf = weak_from_this();
  monitor->setUpdateHandler([weakSelf](const platform::Path& path) {
    if (auto self = weakSelf.lock()) self->updateReachabilityStatusWithPath(path);
  });
  {
    std::lock_guard lock(monitorMutex_);
    pathMonitor_ = monitor;
  }
  monitor->start(monitorQueue_);
}

void QWNetworkReachabilityManager::stopMonitoring() {
  std::shared_ptr<platform::PathMonitor> monitor;
  {
    std::lock_guard lock(monitorMutex_);
    monitor = std::move(pathMonitor_);
    pathMonitor_.reset();
  }
  if (monitor) monitor->cancel();
}

bool QWNetworkReachabilityManager::isReachable() const {
  const auto status = networkReachabilityStatus();
  return status == QWReachabilityStatusReachableViaWiFi ||
         status == QWReachabilityStatusReachableViaWWAN;
}

bool QWNetworkReachabilityManager::isReachableViaWiFi() const {
  return networkReachabilityStatus() == QWReachabilityStatusReachableViaWiFi;
}

bool QWNetworkReachabilityManager::isReachableViaWWAN() const {
  return networkReachabilityStatus() == QWReachabilityStatusReachableViaWWAN;
}

std::shared_ptr<platform::PathMonitor> QWNetworkReachabilityManager::pathMonitor() const {
  std::lock_guard lock(monitorMutex_);
  return pathMonitor_;
}

std::optional<std::string> QWNetworkReachabilityManager::addReachabilityStatusChangeBlock(
    StatusBlock block) {
  if (!block) return std::nullopt;
  std::string identifier = platform::UUID::make();
  std::lock_guard lock(mapLock_);
  blocksMap_[identifier] = std::make_shared<const StatusBlock>(std::move(block));
  return identifier;
}

void QWNetworkReachabilityManager::removeReachabilityStatusChangeBlockWithIdentifier(
    const std::optional<std::string>& identifier) {
  if (!identifier) return;
  std::lock_guard lock(mapLock_);
  blocksMap_.erase(*identifier);
}

size_t QWNetworkReachabilityManager::registeredBlockCount() const {
  std::lock_guard lock(mapLock_);
  return blocksMap_.size();
}

QWReachabilityStatus QWNetworkReachabilityManager::statusForPath(const platform::Path& path) {
  if (path.status != platform::PathStatus::Satisfied) return QWReachabilityStatusNotReachable;
  if (path.usesInterfaceType(platform::InterfaceType::Wifi)) {
    return QWReachabilityStatusReachableViaWiFi;
  }
  if (path.usesInterfaceType(platform::InterfaceType::Cellular)) {
    return QWReachabilityStatusReachableViaWWAN;
  }
  return QWReachabilityStatusReachableViaWiFi;
}

void QWNetworkReachabilityManager::updateReachabilityStatusWithPath(const platform::Path& path) {
  const QWReachabilityStatus status = statusForPath(path);
  std::weak_ptr<QWNetworkReachabilityManager> weakSelf = weak_from_this();
  platform::dispatch::mainQueue().async([weakSelf, status] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->setNetworkReachabilityStatus(status);
    std::vector<std::shared_ptr<const StatusBlock>> blocks;
    {
      std::lock_guard lock(self->mapLock_);
      for (const auto& [identifier, block] : self->blocksMap_) blocks.push_back(block);
    }
    // Outside the lock: a callback may add or remove registrations.
    for (const auto& block : blocks) (*block)(status);
  });
}

}  // namespace orvane
