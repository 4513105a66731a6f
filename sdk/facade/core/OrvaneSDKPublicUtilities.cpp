// The network-status fan-out and the controller on top of the window.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/OVNetworkMonitor.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAPI;

}  // namespace

// Drops the token, and neither stopNetworkMonitoring nor removeNetworkMonitoringCallback erases an
// entry marked as the SDK's own, so one such entry keeps the monitor running.
void OrvaneSDKPublic::startNetworkMonitoringWithCallback(NetworkStatusCallback callback) {
  registerNetworkCallback(std::move(callback), /*ownedBySDK=*/true);
}

OrvaneSDKPublic::NetworkCallbackToken OrvaneSDKPublic::addNetworkMonitoringCallback(
    NetworkStatusCallback callback) {
  return registerNetworkCallback(std::move(callback), /*ownedBySDK=*/false);
}

// An empty callback gets no entry and returns 0, yet the monitor is still hooked and started, so
// the notification goes out even when no callback is registered.
OrvaneSDKPublic::NetworkCallbackToken OrvaneSDKPublic::registerNetworkCallback(
    NetworkStatusCallback callback, bool ownedBySDK) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 开始网络监听");
  auto& monitor = OVNetworkMonitor::sharedManager();
  bool start = false;
  NetworkCallbackToken token = 0;
  {
    std::lock_guard lock(networkMutex_);
    if (callback) {
      token = ++nextNetworkCallbackToken_;
      networkCallbackEntries_.push_back({token, ownedBySDK, std::move(callback)});
    }
    // releaseMonitorIfUnusedLocked clears this hook, so a registration after a full stop installs
    // it again. The facade is held weakly: the monitor does not keep it alive, and a report
    // arriving after it is gone is dropped.
    if (!monitor.networkStatusChanged()) {
      const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
      monitor.setNetworkStatusChanged([weak](OVNetworkStatus status) {
        if (auto self = weak.lock()) self->networkStatusChanged(status);
      });
    }
    // The registration that flips the flag makes the start call, after the lock is released: a
    // report raised inside startMonitoring would enter networkStatusChanged, which takes the same
    // lock.
    if (!networkMonitoring_) {
      networkMonitoring_ = true;
      start = true;
    }
  }
  if (start) monitor.startMonitoring();
  return token;
}

// Callbacks are copied under the lock and run later on the main queue without it, so a callback
// may itself register or remove others. One removed after the copy is taken still hears this
// report.
void OrvaneSDKPublic::networkStatusChanged(int64_t status) {
  std::vector<NetworkStatusCallback> callbacks;
  {
    std::lock_guard lock(networkMutex_);
    for (const auto& entry : networkCallbackEntries_) callbacks.push_back(entry.callback);
  }
  platform::dispatch::mainQueue().async([status, callbacks = std::move(callbacks)] {
    platform::NotificationCenter::defaultCenter().post(kNetworkStatusDidChangeNotification, nullptr,
                                                       {{kNetworkStatusUserInfoKey, status}});
    for (const auto& callback : callbacks) callback(status);
  });
}

// The caller must hold networkMutex_. True means that monitoring was on and no entry is left; the
// caller then calls stopMonitoring once it has let go of the lock.
bool OrvaneSDKPublic::releaseMonitorIfUnusedLocked() {
  if (!networkCallbackEntries_.empty()) return false;
  OVNetworkMonitor::sharedManager().setNetworkStatusChanged(nullptr);
  if (!networkMonitoring_) return false;
  networkMonitoring_ = false;
  return true;
}

void OrvaneSDKPublic::stopNetworkMonitoring() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 停止网络监听");
  bool stop = false;
  {
    std::lock_guard lock(networkMutex_);
    // The SDK's own callbacks (the auto-login restart, the IronSource wait) stay.
    std::erase_if(networkCallbackEntries_, [](const auto& entry) { return !entry.ownedBySDK; });
    // With one SDK entry and one host entry, the erase leaves one, so this returns false and the
    // monitor runs on.
    stop = releaseMonitorIfUnusedLocked();
  }
  if (stop) OVNetworkMonitor::sharedManager().stopMonitoring();
}

void OrvaneSDKPublic::removeNetworkMonitoringCallback(NetworkCallbackToken token) {
  bool stop = false;
  {
    std::lock_guard lock(networkMutex_);
    const auto removed = std::erase_if(networkCallbackEntries_, [token](const auto& entry) {
      return entry.token == token && !entry.ownedBySDK;
    });
    // An unknown, already removed or SDK-owned token matches nothing and leaves the monitor as it
    // is, even if the list is empty.
    if (removed == 0) return;
    stop = releaseMonitorIfUnusedLocked();
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 移除网络监听回调 %llu",
                   static_cast<unsigned long long>(token));
  if (stop) OVNetworkMonitor::sharedManager().stopMonitoring();
}

size_t OrvaneSDKPublic::networkCallbackCount() const {
  std::lock_guard lock(networkMutex_);
  return networkCallbackEntries_.size();
}

int64_t OrvaneSDKPublic::currentNetworkStatus() {
  return OVNetworkMonitor::sharedManager().currentStatus();
}

std::shared_ptr<platform::ui::ViewController> OrvaneSDKPublic::topMostViewController() {
  std::shared_ptr<platform::ui::Window> window;
  const auto windows = platform::ui::ApplicationWindows::windows();
  for (const auto& candidate : windows) {
    if (candidate->isKeyWindow()) {
      window = candidate;
      break;
    }
  }
  // The application's main window stands in for the delegate's window.
  if (!window && !windows.empty()) window = windows.front();
  if (!window) return nullptr;
  return topFrom(window->rootViewController());
}

// Descends recursively, and the order of the checks matters: a presented controller covers the one
// presenting it, so it is followed before looking inside a navigation stack or a tab bar. A
// container with nothing visible or selected falls through and is returned itself.
std::shared_ptr<platform::ui::ViewController> OrvaneSDKPublic::topFrom(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  if (!viewController) return nullptr;
  if (auto presented = viewController->presentedViewController()) return topFrom(presented);
  if (auto navigation =
          std::dynamic_pointer_cast<platform::ui::NavigationController>(viewController)) {
    if (auto visible = navigation->visibleViewController()) return topFrom(visible);
  }
  if (auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(viewController)) {
    if (auto selected = tabs->selectedViewController()) return topFrom(selected);
  }
  return viewController;
}

}  // namespace orvane
