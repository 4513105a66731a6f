#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"

namespace orvane::platform::vendors::firebase {

class FirebaseMessaging;

// What Firebase Messaging tells the application on its own; every method may be left out.
class FirebaseMessagingDelegate {
 public:
  virtual ~FirebaseMessagingDelegate() = default;

  // A registration token was issued or replaced. Called on dispatch::globalQueue() (or as the
  // sandbox's delivery says), never on the main queue.
  virtual void didReceiveRegistrationToken(FirebaseMessaging& /*messaging*/,
                                           const std::optional<std::string>& /*fcmToken*/) {
  }  // messaging:didReceiveRegistrationToken:
};

// Firebase Cloud Messaging as the SDK calls it: the process's one instance, messaging().
//
// - The registration token and the topics belong to the service (FirebaseMessagingSandbox): a
//   token fetch answers the sandbox's token or error, and a subscription outlives a restart.
// - The delegate, the APNs token handed over and the automatic-initialisation flag belong to the
//   process run.
// - Token fetches and topic calls need the default app (FirebaseApp::configure()); without it
//   they answer kErrorCodeNotConfigured (the real library would stop the process).
// - Completions come as the sandbox says: by default on dispatch::globalQueue() at once, as the
//   service answers on a thread of its own; callers hop to their own queue.
// - The sandbox fires token refreshes; nothing is fired on its own.
//
// Safe from any thread.
class FirebaseMessaging : public std::enable_shared_from_this<FirebaseMessaging>,
                          public SharedInstance<FirebaseMessaging> {
 public:
  using TokenCompletion =
      std::function<void(const std::optional<std::string>& token, const std::optional<Error>&)>;
  using TopicCompletion = std::function<void(const std::optional<Error>& error)>;

  // The stand-in's own error codes, in kErrorDomain; the sandbox may answer any other error.
  static constexpr const char* kErrorDomain = "com.google.fcm";
  static constexpr int64_t kErrorCodeNotConfigured = 1;
  static constexpr int64_t kErrorCodeMissingAPNSToken = 2;
  static constexpr int64_t kErrorCodeInvalidTopicName = 3;

  static FirebaseMessaging& messaging();

  void setDelegate(std::weak_ptr<FirebaseMessagingDelegate> delegate);
  std::weak_ptr<FirebaseMessagingDelegate> delegate() const;

  // The device token from the system's registration for remote notifications (bytes); empty
  // bytes count as none.
  void setAPNSToken(const std::optional<std::string>& apnsToken);
  std::optional<std::string> APNSToken() const;

  // The last token this process run received, from a fetch or a refresh.
  std::optional<std::string> FCMToken() const;

  // Answers the service's token, or an error.
  void tokenWithCompletion(TokenCompletion completion);

  // A topic name may carry the "/topics/" prefix; the rest must be 1-900 characters of
  // [a-zA-Z0-9-_.~%], else kErrorCodeInvalidTopicName (answered the same way as the service).
  void subscribeToTopic(const std::string& topic, TopicCompletion completion);
  void unsubscribeFromTopic(const std::string& topic, TopicCompletion completion);

  // On unless turned off.
  bool isAutoInitEnabled() const;
  void setAutoInitEnabled(bool enabled);

 private:
  friend class FirebaseMessagingSandbox;
  void didReceiveToken(const std::optional<std::string>& token);
  void changeTopic(const std::string& topic, bool subscribe, TopicCompletion completion);

  mutable std::mutex mutex_;
  std::weak_ptr<FirebaseMessagingDelegate> delegate_;
  std::optional<std::string> apnsToken_;
  std::optional<std::string> fcmToken_;
  bool autoInitEnabled_ = true;
};

}  // namespace orvane::platform::vendors::firebase
