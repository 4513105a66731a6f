#include "platform/system/HostInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <charconv>
#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/system/Files.h"

namespace orvane::platform {
namespace {

struct Memory {
  uint64_t physical = 0;
  std::optional<uint64_t> freePages;
};

struct SandboxState {
  std::mutex mutex;
  std::optional<Memory> memory;
  // Outer none: the host's; inner none: the list cannot be read.
  std::optional<std::optional<std::vector<InterfaceAddress>>> interfaces;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("HostInfo sandbox", &HostInfo::Sandbox::reset);
  return *state;
}

std::optional<Memory> sandboxMemory() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.memory;
}

uint64_t sysconfValue(int name) {
  long value = sysconf(name);
  return value > 0 ? static_cast<uint64_t>(value) : 0;
}

std::optional<std::vector<InterfaceAddress>> readHostInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::vector<InterfaceAddress> addresses;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (!inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) continue;
    addresses.push_back({entry->ifa_name, text, (entry->ifa_flags & IFF_UP) != 0,
                         (entry->ifa_flags & IFF_RUNNING) != 0,
                         (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace

uint64_t HostInfo::physicalMemory() {
  if (auto memory = sandboxMemory()) return memory->physical;
  uint64_t bytes = sysconfValue(_SC_PHYS_PAGES) * sysconfValue(_SC_PAGESIZE);
  if (bytes > 0) return bytes;
  auto meminfo = Files::readFile("/proc/meminfo");
  auto kilobytes = meminfo ? meminfoKilobytes(*meminfo, "MemTotal") : std::nullopt;
  return kilobytes ? *kilobytes * 1024 : 0;
}

uint64_t HostInfo::pageSize() {
  uint64_t size = sysconfValue(_SC_PAGESIZE);
  return size > 0 ? size : 4096;
}

std::optional<uint64_t> HostInfo::freePageCount() {
  if (auto memory = sandboxMemory()) return memory->freePages;
  auto meminfo = Files::readFile("/proc/meminfo");
  if (!meminfo) return std::nullopt;
  auto kilobytes = meminfoKilobytes(*meminfo, "MemFree");
  if (!kilobytes) return std::nullopt;
  return *kilobytes * 1024 / pageSize();
}

unsigned HostInfo::processorCount() {
  auto count = sysconfValue(_SC_NPROCESSORS_CONF);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned HostInfo::activeProcessorCount() {
  auto count = sysconfValue(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::optional<std::vector<InterfaceAddress>> HostInfo::interfaceAddresses() {
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    if (state.interfaces) return *state.interfaces;
  }
  return readHostInterfaces();
}

std::optional<uint64_t> HostInfo::meminfoKilobytes(std::string_view meminfo, std::string_view key) {
  size_t start = 0;
  while (start < meminfo.size()) {
    size_t end = meminfo.find('\n', start);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(start, end - start);
    start = end + 1;
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') {
      continue;
    }
    std::string_view rest = line.substr(key.size() + 1);
    size_t digits = rest.find_first_not_of(' ');
    if (digits == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(digits);
    uint64_t value = 0;
    auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || next == rest.data()) return std::nullopt;
    // Sizes are in kB; a value too large to be bytes in 64 bits is not believed.
    if (value > UINT64_MAX / 1024) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

void HostInfo::Sandbox::setMemory(uint64_t physicalMemory, std::optional<uint64_t> freePages) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.memory = Memory{physicalMemory, freePages};
}

void HostInfo::Sandbox::setInterfaceAddresses(std::vector<InterfaceAddress> addresses) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.interfaces = std::optional<std::vector<InterfaceAddress>>(std::move(addresses));
}

void HostInfo::Sandbox::failInterfaceListing() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.interfaces = std::optional<std::vector<InterfaceAddress>>(std::nullopt);
}

void HostInfo::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.memory.reset();
  state.interfaces.reset();
}

}  // namespace orvane::platform
