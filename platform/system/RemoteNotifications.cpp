#include "platform/system/RemoteNotifications.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {

namespace {

using Sandbox = RemoteNotifications::Sandbox;

// The push service and the install's registration belong to the outside world.
struct SandboxState {
  std::mutex mutex;
  std::string deviceToken = Sandbox::defaultDeviceToken();
  std::optional<Error> failure;
  std::optional<Sandbox::Duration> delay = Sandbox::Duration::zero();
  uint64_t registrations = 0;
  bool registered = false;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("RemoteNotifications sandbox", &Sandbox::reset);
  return *state;
}

// The application delegate's place, for one process run.
struct ObserverSlot : SharedInstance<ObserverSlot> {
  std::mutex mutex;
  std::weak_ptr<RemoteNotificationRegistrationObserver> observer;
};

void answer(const std::weak_ptr<ObserverSlot>& weakSlot, const std::optional<Error>& failure,
            const std::string& deviceToken) {
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    if (!failure) state.registered = true;
  }
  auto slot = weakSlot.lock();
  if (!slot) return;
  std::shared_ptr<RemoteNotificationRegistrationObserver> observer;
  {
    std::lock_guard lock(slot->mutex);
    observer = slot->observer.lock();
  }
  if (!observer) return;
  if (failure) {
    observer->didFailToRegisterForRemoteNotificationsWithError(*failure);
  } else {
    observer->didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
  }
}

void checkMainThread(std::string_view api) {
  if (dispatch::isMainThread()) return;
  SystemLog::write("com.orvane.ui", "MainThreadChecker", LogType::Error, true,
                   std::string("Main Thread Checker: UI API called on a background thread: ") +
                       std::string(api));
}

}  // namespace

void RemoteNotifications::setRegistrationObserver(
    std::weak_ptr<RemoteNotificationRegistrationObserver> observer) {
  auto slot = ObserverSlot::shared();
  std::lock_guard lock(slot->mutex);
  slot->observer = std::move(observer);
}

void RemoteNotifications::registerForRemoteNotifications() {
  checkMainThread("registerForRemoteNotifications");
  std::optional<Error> failure;
  std::string deviceToken;
  std::optional<Sandbox::Duration> delay;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    ++state.registrations;
    failure = state.failure;
    deviceToken = state.deviceToken;
    delay = state.delay;
  }
  if (!delay) return;
  auto task = [slot = std::weak_ptr<ObserverSlot>(ObserverSlot::shared()),
               failure = std::move(failure),
               deviceToken = std::move(deviceToken)] { answer(slot, failure, deviceToken); };
  if (*delay > Sandbox::Duration::zero()) {
    dispatch::mainQueue().after(*delay, std::move(task));
  } else {
    dispatch::mainQueue().async(std::move(task));
  }
}

void RemoteNotifications::unregisterForRemoteNotifications() {
  checkMainThread("unregisterForRemoteNotifications");
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.registered = false;
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.registered;
}

std::string Sandbox::defaultDeviceToken() {
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<char>((i * 37 + 11) & 0xff));
  return token;
}

void Sandbox::setDeviceToken(std::string deviceToken) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.deviceToken = std::move(deviceToken);
}

void Sandbox::setFailure(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.failure = std::move(error);
}

void Sandbox::setDelay(std::optional<Duration> delay) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.delay = delay && *delay < Duration::zero() ? Duration::zero() : delay;
}

uint64_t Sandbox::registrationCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.registrations;
}

void Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.deviceToken = defaultDeviceToken();
  state.failure.reset();
  state.delay = Duration::zero();
  state.registrations = 0;
  state.registered = false;
}

}  // namespace orvane::platform
