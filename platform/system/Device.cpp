#include "platform/system/Device.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/system/HostInfo.h"
#include "platform/system/TrackingAuthorization.h"

namespace orvane::platform {
namespace {

// The phone belongs to the process's outside world, so it outlives every shared instance and
// survives a simulated restart.
struct SandboxState {
  std::mutex mutex;
  DeviceProfile profile;
};

SandboxState& sandbox() {
  // The tracking prompt and the host facts register their own resets.
  static auto* state = ProcessState::make<SandboxState>(
      "Device sandbox", [] { Device::Sandbox::setProfile(DeviceProfile{}); });
  return *state;
}

template <class F>
auto read(F&& field) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return field(state.profile);
}

}  // namespace

Device& Device::currentDevice() { return ref(); }

std::string Device::name() const {
  return read([](const DeviceProfile& p) { return p.name; });
}

std::string Device::model() const {
  return userInterfaceIdiom() == UserInterfaceIdiom::Pad ? "iPad" : "iPhone";
}

std::string Device::systemName() const {
  return read([](const DeviceProfile& p) { return p.systemName; });
}

std::string Device::systemVersion() const {
  return read([](const DeviceProfile& p) { return p.systemVersion; });
}

std::string Device::machineIdentifier() const {
  return read([](const DeviceProfile& p) { return p.modelIdentifier; });
}

UserInterfaceIdiom Device::userInterfaceIdiom() const {
  return read([](const DeviceProfile& p) { return p.userInterfaceIdiom; });
}

DeviceOrientation Device::orientation() const {
  return read([](const DeviceProfile& p) { return p.orientation; });
}

bool Device::isMultitaskingSupported() const {
  return read([](const DeviceProfile& p) { return p.multitaskingSupported; });
}

std::optional<UUID> Device::identifierForVendor() const {
  // Resolved outside the lock: the installation's identifiers may be read from disk.
  return Sandbox::profile().resolvedVendorIdentifier();
}

float Device::batteryLevel() const {
  if (!isBatteryMonitoringEnabled()) return -1;
  return read([](const DeviceProfile& p) { return p.batteryLevel; });
}

BatteryState Device::batteryState() const {
  if (!isBatteryMonitoringEnabled()) return BatteryState::Unknown;
  return read([](const DeviceProfile& p) { return p.batteryState; });
}

void Device::Sandbox::setProfile(DeviceProfile profile) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.profile = std::move(profile);
}

DeviceProfile Device::Sandbox::profile() {
  return read([](const DeviceProfile& p) { return p; });
}

void Device::Sandbox::update(const std::function<void(DeviceProfile&)>& change) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  change(state.profile);
}

void Device::Sandbox::reset() {
  setProfile(DeviceProfile{});
  TrackingAuthorization::Sandbox::reset();
  HostInfo::Sandbox::reset();
}

void Device::Sandbox::setTrackingStatus(TrackingAuthorizationStatus status) {
  update([status](DeviceProfile& p) { p.trackingStatus = status; });
}

void Device::Sandbox::setBatteryLevel(float level) {
  update([level](DeviceProfile& p) { p.batteryLevel = level; });
}

void Device::Sandbox::setBatteryState(BatteryState state) {
  update([state](DeviceProfile& p) { p.batteryState = state; });
}

void Device::Sandbox::setOrientation(DeviceOrientation orientation) {
  update([orientation](DeviceProfile& p) { p.orientation = orientation; });
}

}  // namespace orvane::platform
