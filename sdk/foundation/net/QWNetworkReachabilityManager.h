#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/PathMonitor.h"

namespace orvane {

using QWReachabilityStatus = int64_t;
enum : int64_t {
  QWReachabilityStatusUnknown = -1,
  QWReachabilityStatusNotReachable = 0,
  QWReachabilityStatusReachableViaWiFi = 1,  // WiFi, wired or any other interface
  QWReachabilityStatusReachableViaWWAN = 2,  // cellular
};

// Watches the device's network path and keeps a reachability status. Path reports arrive on
// "com.qwnetwork.reachability.queue"; the status is set and every registered callback called on
// the main queue, for every report (also when nothing changed).
class QWNetworkReachabilityManager
    : public std::enable_shared_from_this<QWNetworkReachabilityManager>,
      public platform::SharedInstance<QWNetworkReachabilityManager> {
 public:
  using StatusBlock = std::function<void(QWReachabilityStatus status)>;
  static constexpr const char* kMonitorQueueLabel = "com.qwnetwork.reachability.queue";

  explicit QWNetworkReachabilityManager(Key);
  static QWNetworkReachabilityManager& sharedManager();

  // A start while monitoring replaces the path monitor.
  void startMonitoring();
  // The status keeps its last value and the callbacks stay registered.
  void stopMonitoring();

  QWReachabilityStatus networkReachabilityStatus() const { return status_.load(); }
  void setNetworkReachabilityStatus(QWReachabilityStatus status) { status_.store(status); }
  bool isReachable() const;
  bool isReachableViaWiFi() const;
  bool isReachableViaWWAN() const;
  std::shared_ptr<platform::PathMonitor> pathMonitor() const;
  const platform::dispatch::Queue& monitorQueue() const { return monitorQueue_; }

  // addReachabilityStatusChangeBlock: — a fresh UUID identifier, or none for an empty callback.
  std::optional<std::string> addReachabilityStatusChangeBlock(StatusBlock block);
  // removeReachabilityStatusChangeBlockWithIdentifier:
  void removeReachabilityStatusChangeBlockWithIdentifier(
      const std::optional<std::string>& identifier);
  size_t registeredBlockCount() const;

  // updateReachabilityStatusWithPath: — the path report handler.
  void updateReachabilityStatusWithPath(const platform::Path& path);
  static QWReachabilityStatus statusForPath(const platform::Path& path);

 private:
  const platform::dispatch::Queue monitorQueue_;
  std::atomic<QWReachabilityStatus> status_{QWReachabilityStatusUnknown};

  mutable std::mutex monitorMutex_;
  std::shared_ptr<platform::PathMonitor> pathMonitor_;

  mutable std::mutex mapLock_;
  std::map<std::string, std::shared_ptr<const StatusBlock>> blocksMap_;
};

}  // namespace orvane
