#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"

#include <memory>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/vendors/firebase/FirebaseMessaging.h"
#include "platform/vendors/firebase/FirebaseMessagingState.h"

namespace orvane::platform::vendors::firebase {

namespace detail {

MessagingServiceState& messagingServiceState() {
  // The outside world outlives every process run; it is reset between tests.
  static auto* state = [] {
    auto* created = new MessagingServiceState();
    restoreMessagingDefaults(*created);
    platform::ProcessState::registerReset("FirebaseMessagingSandbox",
                                          &FirebaseMessagingSandbox::reset);
    platform::ProcessState::registerJoin("FirebaseMessagingSandbox",
                                         &FirebaseMessagingSandbox::joinThreads);
    return created;
  }();
  return *state;
}

void restoreMessagingDefaults(MessagingServiceState& state) {
  state.token = std::string(FirebaseMessagingSandbox::kDefaultToken);
  state.tokenError.reset();
  state.tokenDelivery = SandboxDelivery::now();
  state.requiresAPNSToken = false;
  state.topicError.reset();
  state.topicDelivery = SandboxDelivery::now();
  state.topics.clear();
}

}  // namespace detail

namespace {

detail::MessagingServiceState& service() { return detail::messagingServiceState(); }

// This process run's instance, without creating one (nor asking for it during teardown).
std::shared_ptr<FirebaseMessaging> existingMessaging() { return FirebaseMessaging::existing(); }

}  // namespace

void FirebaseMessagingSandbox::reset() {
  auto& state = service();
  state.dispatcher.joinThreads();
  state.recorder.clear();
  std::lock_guard lock(state.mutex);
  detail::restoreMessagingDefaults(state);
}

void FirebaseMessagingSandbox::joinThreads() { service().dispatcher.joinThreads(); }

CallRecorder& FirebaseMessagingSandbox::recorder() { return service().recorder; }

void FirebaseMessagingSandbox::setToken(std::optional<std::string> token) {
  std::lock_guard lock(service().mutex);
  service().token = std::move(token);
}

std::optional<std::string> FirebaseMessagingSandbox::token() {
  std::lock_guard lock(service().mutex);
  return service().token;
}

void FirebaseMessagingSandbox::setTokenError(std::optional<Error> error) {
  std::lock_guard lock(service().mutex);
  service().tokenError = std::move(error);
}

void FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery delivery) {
  std::lock_guard lock(service().mutex);
  service().tokenDelivery = delivery;
}

void FirebaseMessagingSandbox::setRequiresAPNSToken(bool required) {
  std::lock_guard lock(service().mutex);
  service().requiresAPNSToken = required;
}

void FirebaseMessagingSandbox::setTopicError(std::optional<Error> error) {
  std::lock_guard lock(service().mutex);
  service().topicError = std::move(error);
}

void FirebaseMessagingSandbox::setTopicDelivery(SandboxDelivery delivery) {
  std::lock_guard lock(service().mutex);
  service().topicDelivery = delivery;
}

std::vector<std::string> FirebaseMessagingSandbox::subscribedTopics() {
  std::lock_guard lock(service().mutex);
  return {service().topics.begin(), service().topics.end()};
}

void FirebaseMessagingSandbox::fireTokenRefresh(std::optional<std::string> token,
                                                SandboxDelivery delivery) {
  setToken(token);
  auto messaging = existingMessaging();
  if (!messaging) return;
  std::weak_ptr<FirebaseMessagingDelegate> delegate = messaging->delegate();
  service().dispatcher.deliver(delivery, "Firebase Messaging token refresh",
                               [weak = std::weak_ptr<FirebaseMessaging>(messaging),
                                delegate = std::move(delegate), token = std::move(token)] {
                                 auto messaging = weak.lock();
                                 if (!messaging) return;
                                 messaging->didReceiveToken(token);
                                 if (auto target = delegate.lock())
                                   target->didReceiveRegistrationToken(*messaging, token);
                               });
}

std::optional<std::string> FirebaseMessagingSandbox::APNSToken() {
  auto messaging = existingMessaging();
  return messaging ? messaging->APNSToken() : std::nullopt;
}

std::optional<bool> FirebaseMessagingSandbox::isAutoInitEnabled() {
  auto messaging = existingMessaging();
  if (!messaging) return std::nullopt;
  return messaging->isAutoInitEnabled();
}

}  // namespace orvane::platform::vendors::firebase
