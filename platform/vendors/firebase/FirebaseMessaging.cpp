#include "platform/vendors/firebase/FirebaseMessaging.h"

#include <string_view>
#include <utility>

#include "platform/vendors/firebase/FirebaseApp.h"
#include "platform/vendors/firebase/FirebaseMessagingState.h"

namespace orvane::platform::vendors::firebase {

namespace {

constexpr std::string_view kTopicPrefix = "/topics/";
constexpr size_t kMaxTopicLength = 900;

detail::MessagingVendor& vendor() { return detail::messagingVendor(); }

// Tokens are secrets of a kind: the recorder keeps their length only.
Json tokenLength(const std::optional<std::string>& token) {
  return token ? Json(token->size()) : Json(nullptr);
}

Error notConfigured() {
  return Error::withDescription(FirebaseMessaging::kErrorDomain,
                                FirebaseMessaging::kErrorCodeNotConfigured,
                                "Firebase is not configured: there is no default app");
}

bool isTopicCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '%';
}

std::optional<std::string> normalizedTopic(const std::string& topic) {
  std::string_view name = topic;
  if (name.substr(0, kTopicPrefix.size()) == kTopicPrefix) name.remove_prefix(kTopicPrefix.size());
  if (name.empty() || name.size() > kMaxTopicLength) return std::nullopt;
  for (char c : name) {
    if (!isTopicCharacter(c)) return std::nullopt;
  }
  return std::string(name);
}

}  // namespace

FirebaseMessaging& FirebaseMessaging::messaging() { return ref(); }

void FirebaseMessaging::setDelegate(std::weak_ptr<FirebaseMessagingDelegate> delegate) {
  vendor().recorder().record("setDelegate", {{"hasDelegate", !delegate.expired()}});
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::weak_ptr<FirebaseMessagingDelegate> FirebaseMessaging::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void FirebaseMessaging::setAPNSToken(const std::optional<std::string>& apnsToken) {
  std::optional<std::string> token = apnsToken && !apnsToken->empty() ? apnsToken : std::nullopt;
  vendor().recorder().record("setAPNSToken", {{"length", tokenLength(token)}});
  std::lock_guard lock(mutex_);
  apnsToken_ = std::move(token);
}

std::optional<std::string> FirebaseMessaging::APNSToken() const {
  std::lock_guard lock(mutex_);
  return apnsToken_;
}

std::optional<std::string> FirebaseMessaging::FCMToken() const {
  std::lock_guard lock(mutex_);
  return fcmToken_;
}

void FirebaseMessaging::tokenWithCompletion(TokenCompletion completion) {
  vendor().recorder().record("tokenWithCompletion");
  std::optional<std::string> token;
  std::optional<Error> error;
  SandboxDelivery delivery;
  bool requiresAPNSToken = false;
  {
    auto service = vendor().service();
    token = service->token;
    error = service->tokenError;
    delivery = service->tokenDelivery;
    requiresAPNSToken = service->requiresAPNSToken;
  }
  if (!FirebaseApp::defaultApp()) {
    error = notConfigured();
  } else if (requiresAPNSToken && !APNSToken()) {
    error = Error::withDescription(kErrorDomain, kErrorCodeMissingAPNSToken,
                                   "No APNS token specified before fetching FCM Token");
  }
  if (error) token.reset();

  vendor().deliver(delivery, "Firebase Messaging token request",
                   [weak = weak_from_this(), completion = std::move(completion),
                    token = std::move(token), error = std::move(error)] {
                     if (auto self = weak.lock(); self && token) self->didReceiveToken(token);
                     if (completion) completion(token, error);
                   });
}

void FirebaseMessaging::subscribeToTopic(const std::string& topic, TopicCompletion completion) {
  vendor().recorder().record("subscribeToTopic", {{"topic", topic}});
  changeTopic(topic, true, std::move(completion));
}

void FirebaseMessaging::unsubscribeFromTopic(const std::string& topic, TopicCompletion completion) {
  vendor().recorder().record("unsubscribeFromTopic", {{"topic", topic}});
  changeTopic(topic, false, std::move(completion));
}

void FirebaseMessaging::changeTopic(const std::string& topic, bool subscribe,
                                    TopicCompletion completion) {
  std::optional<Error> error;
  SandboxDelivery delivery;
  {
    auto service = vendor().service();
    error = service->topicError;
    delivery = service->topicDelivery;
  }
  auto name = normalizedTopic(topic);
  if (!FirebaseApp::defaultApp()) {
    error = notConfigured();
  } else if (!name) {
    error = Error::withDescription(kErrorDomain, kErrorCodeInvalidTopicName,
                                   "Invalid topic name: " + topic);
  }

  vendor().deliver(delivery, "Firebase Messaging topic request",
                   [completion = std::move(completion), name = std::move(name),
                    error = std::move(error), subscribe] {
                     if (!error) {
                       auto service = vendor().service();
                       if (subscribe) {
                         service->topics.insert(*name);
                       } else {
                         service->topics.erase(*name);
                       }
                     }
                     if (completion) completion(error);
                   });
}

bool FirebaseMessaging::isAutoInitEnabled() const {
  std::lock_guard lock(mutex_);
  return autoInitEnabled_;
}

void FirebaseMessaging::setAutoInitEnabled(bool enabled) {
  vendor().recorder().record("setAutoInitEnabled", {{"enabled", enabled}});
  std::lock_guard lock(mutex_);
  autoInitEnabled_ = enabled;
}

void FirebaseMessaging::didReceiveToken(const std::optional<std::string>& token) {
  std::lock_guard lock(mutex_);
  fcmToken_ = token;
}

}  // namespace orvane::platform::vendors::firebase
