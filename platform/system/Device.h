#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"
#include "platform/base/UUID.h"
#include "platform/system/DeviceProfile.h"

namespace orvane::platform {

// The phone the application runs on (UIDevice). Its facts come from the current device profile,
// which belongs to the process's outside world: the default one, or the one the sandbox set (the
// application sets it from its bundle's sandbox.json, tests per case). Battery monitoring is the
// application's own switch, off in every new process. Safe to call from any thread.
class Device : public SharedInstance<Device> {
 public:
  static Device& currentDevice();

  std::string name() const;
  std::string model() const;  // "iPhone" or "iPad", from the idiom
  std::string systemName() const;
  std::string systemVersion() const;
  // The `machine` field of the kernel's uname record on the phone ("iPhone14,7").
  std::string machineIdentifier() const;
  UserInterfaceIdiom userInterfaceIdiom() const;
  DeviceOrientation orientation() const;
  bool isMultitaskingSupported() const;
  // None while the phone cannot tell it (before the first unlock after a restart).
  std::optional<UUID> identifierForVendor() const;

  bool isBatteryMonitoringEnabled() const { return batteryMonitoringEnabled_.load(); }
  void setBatteryMonitoringEnabled(bool enabled) { batteryMonitoringEnabled_.store(enabled); }
  // -1 and Unknown unless battery monitoring is on, as on the phone.
  float batteryLevel() const;
  BatteryState batteryState() const;

  // The control side: what phone this is. It outlives a simulated restart (the phone stays the
  // same); reset() is what every test starts from.
  struct Sandbox {
    static void setProfile(DeviceProfile profile);
    static DeviceProfile profile();
    // Changes the current profile in place, under the sandbox's lock.
    static void update(const std::function<void(DeviceProfile&)>& change);
    // The default profile, the default tracking-permission answer with no prompt waiting, and the
    // host's own memory and interfaces.
    static void reset();

    static void setTrackingStatus(TrackingAuthorizationStatus status);
    static void setBatteryLevel(float level);
    static void setBatteryState(BatteryState state);
    static void setOrientation(DeviceOrientation orientation);
  };

 private:
  std::atomic<bool> batteryMonitoringEnabled_{false};
};

}  // namespace orvane::platform
