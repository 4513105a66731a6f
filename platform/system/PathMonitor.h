#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"

namespace orvane::platform {

enum class PathStatus { Satisfied, Unsatisfied, RequiresConnection };
enum class InterfaceType { Other, Wifi, Cellular, WiredEthernet, Loopback };

struct NetworkInterface {
  std::string name;
  InterfaceType type = InterfaceType::Other;
  bool operator==(const NetworkInterface&) const = default;
};

// The device's network path as the monitor last saw it.
struct Path {
  PathStatus status = PathStatus::Unsatisfied;
  std::vector<NetworkInterface> availableInterfaces;
  bool isExpensive = false;
  bool isConstrained = false;

  bool usesInterfaceType(InterfaceType type) const;
  bool operator==(const Path&) const = default;

  // A satisfied path over one interface of `type` (cellular is expensive), or an unsatisfied one.
  static Path satisfied(InterfaceType type);
  static Path unsatisfied();
};

// The network path monitor. start(queue) reports the current path to the update handler on
// `queue` (posted, never inline), then every change of it, until cancel(); a cancelled monitor
// does not start again, as on the platform. Must be owned by a shared_ptr (use create()).
//
// On the host the path comes from the interfaces that are up and running with an IPv4 or IPv6
// address, loopback left out: wifi when /sys/class/net/<name>/wireless exists, wired otherwise;
// satisfied when there is one. A thread of the monitor's own watches a netlink socket for link
// and address changes and has the path re-read on the monitor's queue; it holds no ExternalWork
// token (a long-lived watcher), so under the virtual scheduler its posts arrive as any real
// thread's do. If the socket cannot be opened the monitor reports the path once.
//
// Sandbox: while a path is forced, every monitor reports the forced path, re-reports on each
// change of it, and runs no watcher thread. Clearing it turns started monitors back to the host
// (they report the host's path and start watching). The test environment forces a satisfied wifi
// path for every test.
class PathMonitor : public std::enable_shared_from_this<PathMonitor> {
 public:
  using UpdateHandler = std::function<void(const Path& path)>;

  struct Sandbox {
    static void forcePath(Path path);
    static void clearForcedPath();
    static std::optional<Path> forcedPath();
  };

  // What the host says of one interface.
  struct HostInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
    bool wireless = false;
  };
  static Path pathForHostInterfaces(const std::vector<HostInterface>& interfaces);
  static std::vector<HostInterface> readHostInterfaces();
  static Path currentHostPath();

  static std::shared_ptr<PathMonitor> create();
  ~PathMonitor();
  PathMonitor(const PathMonitor&) = delete;
  PathMonitor& operator=(const PathMonitor&) = delete;

  // pathUpdateHandler; set before start() to hear the first report.
  void setUpdateHandler(UpdateHandler handler);
  void start(dispatch::Queue queue);
  void cancel();
  // The last path reported to the handler (unsatisfied before the first).
  Path currentPath() const;
  // Whether a netlink watcher thread runs now.
  bool isWatching() const;

 private:
  class Watcher;

  PathMonitor() = default;
  // Follows the sandbox: the forced path, or the host with its watcher.
  void refresh();
  void postPath(Path path, uint64_t generation);
  // The watcher saw a change: the host's path is read again on the monitor's queue.
  void hostChanged();
  void deliver(const Path& path, uint64_t generation, bool onlyIfChanged);

  mutable std::mutex mutex_;
  UpdateHandler handler_;
  std::optional<dispatch::Queue> queue_;
  bool started_ = false;
  bool cancelled_ = false;
  uint64_t generation_ = 0;     // bumped when the source changes, so stale posts are dropped
  std::optional<bool> source_;  // true while reporting a forced path
  Path current_;
  bool reported_ = false;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace orvane::platform
