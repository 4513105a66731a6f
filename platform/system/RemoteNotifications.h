#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"

namespace orvane::platform {

// What a background fetch for a remote notification brought, as the system's completion handler
// takes it (UIBackgroundFetchResult).
enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

// Where the application hears how its registration for remote notifications went: the
// application delegate's two methods. Both may be left out. Called on the main queue.
class RemoteNotificationRegistrationObserver {
 public:
  virtual ~RemoteNotificationRegistrationObserver() = default;

  // The push service's device token for this install (bytes).
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(
      const std::string& /*deviceToken*/) {
  }  // application:didRegisterForRemoteNotificationsWithDeviceToken:
  virtual void didFailToRegisterForRemoteNotificationsWithError(const Error& /*error*/) {
  }  // application:didFailToRegisterForRemoteNotificationsWithError:
};

// The application's registration with the push service (the share of UIApplication it uses).
//
// One observer per process run, held weakly, stands in for the application delegate; the shell
// sets it and forwards to the SDK. Registering belongs to the main thread: a call from elsewhere
// writes an error entry to the system log, as the platform's main-thread checker does, and still
// registers. The answer reaches the observer of the moment of delivery on the main queue; an
// answer still pending when the process ends is gone with it.
class RemoteNotifications {
 public:
  static void setRegistrationObserver(
      std::weak_ptr<RemoteNotificationRegistrationObserver> observer);

  static void registerForRemoteNotifications();
  static void unregisterForRemoteNotifications();
  // True after a registration succeeded and until unregistering; kept across a restart.
  static bool isRegisteredForRemoteNotifications();

  // The control side: what the push service answers.
  struct Sandbox {
    using Duration = std::chrono::nanoseconds;

    // 32 bytes, as the service's tokens are.
    static std::string defaultDeviceToken();

    static void setDeviceToken(std::string deviceToken);
    // Registrations fail with this error instead; none: they succeed.
    static void setFailure(std::optional<Error> error);
    // How long the service takes to answer; none: it never answers.
    static void setDelay(std::optional<Duration> delay);
    static uint64_t registrationCount();
    // The default token, success at once, not registered, count at 0.
    static void reset();
  };
};

}  // namespace orvane::platform
