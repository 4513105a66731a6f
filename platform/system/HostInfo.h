#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// One IPv4 address of a network interface, as the interface list tells it.
struct InterfaceAddress {
  std::string name;     // the host's own name ("eth0", "wlan0", "lo"); the phone's "en0" is not
  std::string address;  // dotted text
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool operator==(const InterfaceAddress&) const = default;
};

// The facts the host really has: memory (the process information and the virtual-memory
// statistics), processors and network interfaces. Read from Linux (sysconf, /proc/meminfo,
// getifaddrs) on every call; the sandbox can stand in for memory and interfaces, so that the
// code that reads them is tested on chosen values. Safe to call from any thread.
class HostInfo {
 public:
  // Physical memory in bytes.
  static uint64_t physicalMemory();
  static uint64_t pageSize();
  // Free pages of the virtual-memory statistics (MemFree), none when they cannot be read.
  static std::optional<uint64_t> freePageCount();
  static unsigned processorCount();
  static unsigned activeProcessorCount();
  // Every IPv4 address of every interface, in the system's order; none when the list cannot be
  // read.
  static std::optional<std::vector<InterfaceAddress>> interfaceAddresses();

  // The kilobytes of one "Key:   123 kB" line of /proc/meminfo text.
  static std::optional<uint64_t> meminfoKilobytes(std::string_view meminfo, std::string_view key);

  struct Sandbox {
    // Physical memory in bytes and free pages (none: the statistics cannot be read).
    static void setMemory(uint64_t physicalMemory, std::optional<uint64_t> freePages);
    static void setInterfaceAddresses(std::vector<InterfaceAddress> addresses);
    // The interface list cannot be read.
    static void failInterfaceListing();
    // The host's own values again.
    static void reset();
  };
};

}  // namespace orvane::platform
