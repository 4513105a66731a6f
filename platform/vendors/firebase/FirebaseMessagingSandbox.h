#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"

namespace orvane::platform::vendors::firebase {

// The control side of Firebase Messaging: the token the service issues, how it answers token
// fetches and topic calls, the refreshes it fires, and what reached it. Process-wide and kept
// across a simulated restart (it is the outside world); reset() between tests. Safe from any
// thread.
class FirebaseMessagingSandbox {
 public:
  static constexpr const char* kDefaultToken =
      "fcm-sandbox-token:APA91bHsandboxRegistrationTokenForTheDevice0001";

  // Joins the real threads started so far, then forgets every call and topic and restores the
  // defaults: kDefaultToken, no error, no APNs requirement, answers at once on the global queue.
  static void reset();
  static void joinThreads();

  // Every call on FirebaseMessaging, in order, with its arguments (tokens as their lengths).
  static CallRecorder& recorder();

  // What a token fetch answers: the error when one is set, else the token (none: the fetch
  // answers neither a token nor an error, as a broken service may).
  static void setToken(std::optional<std::string> token);
  static std::optional<std::string> token();
  static void setTokenError(std::optional<Error> error);
  static void setTokenDelivery(SandboxDelivery delivery);
  // When on, a fetch before the APNs token was handed over fails with kErrorCodeMissingAPNSToken.
  static void setRequiresAPNSToken(bool required);

  // The error every subscribe and unsubscribe answers (none: success), and how.
  static void setTopicError(std::optional<Error> error);
  static void setTopicDelivery(SandboxDelivery delivery);
  // The topics subscribed, without the "/topics/" prefix, sorted.
  static std::vector<std::string> subscribedTopics();

  // The service replaces the token: it becomes what fetches answer, and the delegate of this
  // process run's instance hears of it (when one is set at the moment of the call and still
  // lives at delivery).
  static void fireTokenRefresh(const std::optional<std::string>& token,
                               SandboxDelivery delivery = SandboxDelivery::now());

  // What this process run handed over; none before FirebaseMessaging::messaging() was used.
  static std::optional<std::string> APNSToken();
  static std::optional<bool> isAutoInitEnabled();
};

}  // namespace orvane::platform::vendors::firebase
