#include "platform/system/PathMonitor.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/ThreadContext.h"

namespace orvane::platform {
namespace {

// The sandbox belongs to the process (it is the outside world of a test), so it outlives every
// monitor and survives a simulated restart.
struct SandboxState {
  std::mutex mutex;
  std::optional<Path> forced;
  std::vector<std::weak_ptr<PathMonitor>> monitors;  // started, not cancelled
};

SandboxState& sandbox() {
  static auto* state = ProcessState::make<SandboxState>("PathMonitor sandbox",
                                                        &PathMonitor::Sandbox::clearForcedPath);
  return *state;
}

std::vector<std::shared_ptr<PathMonitor>> liveMonitors(SandboxState& state) {
  std::vector<std::shared_ptr<PathMonitor>> live;
  for (const auto& weak : state.monitors) {
    if (auto monitor = weak.lock()) live.push_back(std::move(monitor));
  }
  std::erase_if(state.monitors,
                [](const std::weak_ptr<PathMonitor>& weak) { return weak.expired(); });
  return live;
}

}  // namespace

// Waits on a netlink socket for link and address changes and calls `changed` on its own thread.
class PathMonitor::Watcher {
 public:
  static std::unique_ptr<Watcher> start(std::function<void()> changed) {
    const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0) return nullptr;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(socket);
      return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
      ::close(socket);
      return nullptr;
    }
    return std::unique_ptr<Watcher>(new Watcher(socket, wake, std::move(changed)));
  }

  ~Watcher() {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof(one));
    thread_.join();
    ::close(socket_);
    ::close(wake_);
  }

 private:
  Watcher(int socket, int wake, std::function<void()> changed)
      : socket_(socket), wake_(wake), thread_([this, changed = std::move(changed)] {
          dispatch::setCurrentThreadName("com.orvane.pathmonitor");
          watch(changed);
        }) {}

  void watch(const std::function<void()>& changed) {
    char buffer[8192];
    for (;;) {
      pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
      bool any = false;
      while (::recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) any = true;
      if (any) changed();
    }
  }

  const int socket_;
  const int wake_;
  std::thread thread_;
};

bool Path::usesInterfaceType(InterfaceType type) const {
  return std::any_of(availableInterfaces.begin(), availableInterfaces.end(),
                     [&](const NetworkInterface& interface) { return interface.type == type; });
}

Path Path::satisfied(InterfaceType type) {
  Path path;
  path.status = PathStatus::Satisfied;
  const char* name = type == InterfaceType::Wifi            ? "en0"
                     : type == InterfaceType::Cellular      ? "pdp_ip0"
                     : type == InterfaceType::WiredEthernet ? "en1"
                     : type == InterfaceType::Loopback      ? "lo0"
                                                            : "utun0";
  path.availableInterfaces.push_back(NetworkInterface{name, type});
  path.isExpensive = type == InterfaceType::Cellular;
  return path;
}

Path Path::unsatisfied() { return Path(); }

void PathMonitor::Sandbox::forcePath(Path path) {
  std::vector<std::shared_ptr<PathMonitor>> monitors;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.forced = std::move(path);
    monitors = liveMonitors(state);
  }
  for (const auto& monitor : monitors) monitor->refresh();
}

void PathMonitor::Sandbox::clearForcedPath() {
  std::vector<std::shared_ptr<PathMonitor>> monitors;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    if (!state.forced) return;
    state.forced.reset();
    monitors = liveMonitors(state);
  }
  for (const auto& monitor : monitors) monitor->refresh();
}

std::optional<Path> PathMonitor::Sandbox::forcedPath() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.forced;
}

Path PathMonitor::pathForHostInterfaces(const std::vector<HostInterface>& interfaces) {
  Path path;
  for (const auto& host : interfaces) {
    if (!host.up || !host.running || host.loopback || !host.hasAddress) continue;
    path.availableInterfaces.push_back(NetworkInterface{
        host.name, host.wireless ? InterfaceType::Wifi : InterfaceType::WiredEthernet});
  }
  path.status = path.availableInterfaces.empty() ? PathStatus::Unsatisfied : PathStatus::Satisfied;
  return path;
}

std::vector<PathMonitor::HostInterface> PathMonitor::readHostInterfaces() {
  std::vector<HostInterface> interfaces;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return interfaces;
  std::map<std::string, std::size_t> byName;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name) continue;
    const std::string name = entry->ifa_name;
    auto [found, added] = byName.emplace(name, interfaces.size());
    if (added) {
      HostInterface host;
      host.name = name;
      host.up = (entry->ifa_flags & IFF_UP) != 0;
      host.running = (entry->ifa_flags & IFF_RUNNING) != 0;
      host.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
      std::error_code ignored;
      host.wireless = name.find('/') == std::string::npos && name != "." && name != ".." &&
                      std::filesystem::exists("/sys/class/net/" + name + "/wireless", ignored);
      interfaces.push_back(std::move(host));
    }
    const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
    if (family == AF_INET || family == AF_INET6) interfaces[found->second].hasAddress = true;
  }
  ::freeifaddrs(list);
  return interfaces;
}

Path PathMonitor::currentHostPath() { return pathForHostInterfaces(readHostInterfaces()); }

std::shared_ptr<PathMonitor> PathMonitor::create() {
  return std::shared_ptr<PathMonitor>(new PathMonitor());
}

PathMonitor::~PathMonitor() {
  std::unique_ptr<Watcher> watcher;
  {
    std::lock_guard lock(mutex_);
    watcher = std::move(watcher_);
  }
}

void PathMonitor::setUpdateHandler(UpdateHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void PathMonitor::start(dispatch::Queue queue) {
  {
    std::lock_guard lock(mutex_);
    if (started_ || cancelled_) return;
    started_ = true;
    queue_ = std::move(queue);
  }
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    state.monitors.push_back(weak_from_this());
  }
  refresh();
}

void PathMonitor::cancel() {
  std::unique_ptr<Watcher> watcher;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    ++generation_;
    watcher = std::move(watcher_);
  }
  watcher.reset();  // joins the watcher thread, outside the lock
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  auto& monitors = state.monitors;
  monitors.erase(std::remove_if(monitors.begin(), monitors.end(),
                                [this](const std::weak_ptr<PathMonitor>& weak) {
                                  auto monitor = weak.lock();
                                  return !monitor || monitor.get() == this;
                                }),
                 monitors.end());
}

Path PathMonitor::currentPath() const {
  std::lock_guard lock(mutex_);
  return current_;
}

bool PathMonitor::isWatching() const {
  std::lock_guard lock(mutex_);
  return watcher_ != nullptr;
}

void PathMonitor::refresh() {
  std::unique_ptr<Watcher> stopped;
  std::optional<Path> forced = Sandbox::forcedPath();
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (!started_ || cancelled_) return;
    // Reports of the source left behind are dropped; every report of one source is delivered.
    if (!source_ || *source_ != forced.has_value()) ++generation_;
    source_ = forced.has_value();
    generation = generation_;
    if (forced) {
      stopped = std::move(watcher_);
    } else if (!watcher_) {
      const dispatch::Queue queue = *queue_;
      watcher_ = Watcher::start([weak = weak_from_this(), queue] {
        queue.async([weak] {
          if (auto monitor = weak.lock()) monitor->hostChanged();
        });
      });
    }
  }
  stopped.reset();
  postPath(forced ? std::move(*forced) : currentHostPath(), generation);
}

void PathMonitor::postPath(Path path, uint64_t generation) {
  std::optional<dispatch::Queue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = queue_;
  }
  if (!queue) return;
  queue->async([weak = weak_from_this(), path = std::move(path), generation] {
    if (auto monitor = weak.lock()) monitor->deliver(path, generation, false);
  });
}

void PathMonitor::hostChanged() {
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = generation_;
  }
  // Netlink says more than the path shows (several messages per change, addresses of other
  // kinds): only a different path is reported.
  deliver(currentHostPath(), generation, true);
}

void PathMonitor::deliver(const Path& path, uint64_t generation, bool onlyIfChanged) {
  UpdateHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!started_ || cancelled_ || generation != generation_) return;
    if (onlyIfChanged && reported_ && path == current_) return;
    current_ = path;
    reported_ = true;
    handler = handler_;
  }
  if (handler) handler(path);
}

}  // namespace orvane::platform
