#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"

#include <memory>
#include <utility>

#include "platform/vendors/firebase/FirebaseMessaging.h"
#include "platform/vendors/firebase/FirebaseMessagingState.h"

namespace orvane::platform::vendors::firebase {

namespace {

detail::MessagingVendor& vendor() { return detail::messagingVendor(); }

}  // namespace

void FirebaseMessagingSandbox::reset() { vendor().reset(); }

void FirebaseMessagingSandbox::joinThreads() { vendor().joinThreads(); }

CallRecorder& FirebaseMessagingSandbox::recorder() { return vendor().recorder(); }

void FirebaseMessagingSandbox::setToken(std::optional<std::string> token) {
  vendor().service()->token = std::move(token);
}

std::optional<std::string> FirebaseMessagingSandbox::token() { return vendor().service()->token; }

void FirebaseMessagingSandbox::setTokenError(std::optional<Error> error) {
  vendor().service()->tokenError = std::move(error);
}

void FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery delivery) {
  vendor().service()->tokenDelivery = delivery;
}

void FirebaseMessagingSandbox::setRequiresAPNSToken(bool required) {
  vendor().service()->requiresAPNSToken = required;
}

void FirebaseMessagingSandbox::setTopicError(std::optional<Error> error) {
  vendor().service()->topicError = std::move(error);
}

void FirebaseMessagingSandbox::setTopicDelivery(SandboxDelivery delivery) {
  vendor().service()->topicDelivery = delivery;
}

std::vector<std::string> FirebaseMessagingSandbox::subscribedTopics() {
  auto service = vendor().service();
  return {service->topics.begin(), service->topics.end()};
}

void FirebaseMessagingSandbox::fireTokenRefresh(const std::optional<std::string>& token,
                                                SandboxDelivery delivery) {
  setToken(token);
  auto messaging = FirebaseMessaging::existing();
  if (!messaging) return;
  vendor().deliverTo(delivery, "Firebase Messaging token refresh",
                     std::weak_ptr<FirebaseMessaging>(messaging),
                     [delegate = messaging->delegate(), token](FirebaseMessaging& messaging) {
                       messaging.didReceiveToken(token);
                       if (auto target = delegate.lock()) {
                         target->didReceiveRegistrationToken(messaging, token);
                       }
                     });
}

std::optional<std::string> FirebaseMessagingSandbox::APNSToken() {
  auto messaging = FirebaseMessaging::existing();
  return messaging ? messaging->APNSToken() : std::nullopt;
}

std::optional<bool> FirebaseMessagingSandbox::isAutoInitEnabled() {
  auto messaging = FirebaseMessaging::existing();
  if (!messaging) return std::nullopt;
  return messaging->isAutoInitEnabled();
}

}  // namespace orvane::platform::vendors::firebase
