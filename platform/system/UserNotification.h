#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform {

// UNAuthorizationStatus.
enum class UserNotificationAuthorizationStatus : int {
  NotDetermined = 0,
  Denied = 1,
  Authorized = 2,
  Provisional = 3,
  Ephemeral = 4,
};

// UNAuthorizationOptions: a bit set.
using UserNotificationAuthorizationOptions = uint32_t;
namespace UserNotificationAuthorizationOption {
inline constexpr UserNotificationAuthorizationOptions None = 0;
inline constexpr UserNotificationAuthorizationOptions Badge = 1u << 0;
inline constexpr UserNotificationAuthorizationOptions Sound = 1u << 1;
inline constexpr UserNotificationAuthorizationOptions Alert = 1u << 2;
// Granted quietly, without asking the player.
inline constexpr UserNotificationAuthorizationOptions Provisional = 1u << 6;
}  // namespace UserNotificationAuthorizationOption

// UNNotificationPresentationOptions: how a notification that arrives in the foreground is shown.
using UserNotificationPresentationOptions = uint32_t;
namespace UserNotificationPresentationOption {
inline constexpr UserNotificationPresentationOptions None = 0;
inline constexpr UserNotificationPresentationOptions Badge = 1u << 0;
inline constexpr UserNotificationPresentationOptions Sound = 1u << 1;
inline constexpr UserNotificationPresentationOptions List = 1u << 3;
inline constexpr UserNotificationPresentationOptions Banner = 1u << 4;
}  // namespace UserNotificationPresentationOption

// What the player sees of a notification, and the payload it carries.
struct UserNotificationContent {
  std::string title;
  std::string body;
  std::optional<int64_t> badge;
  std::optional<std::string> sound;
  Json userInfo = Json::object();

  // {"title", "body", "badge" (when set), "sound" (when set), "userInfo"}.
  Json toDictionary() const;
};

// One delivered notification (UNNotification).
struct UserNotification {
  std::string requestIdentifier;
  UserNotificationContent content;
  int64_t dateMillis = 0;  // when it was delivered, milliseconds since 1970

  // A remote notification as the system builds it from the push payload: title and body from
  // "aps"."alert" (a dictionary with "title" and "body", or a text that is the body), "badge"
  // from an integer, "sound" from a text (or a dictionary's "name"); the whole payload is the
  // user information. Members of the wrong type are left out; a payload that is not a
  // dictionary gives empty content. The date is now.
  static UserNotification fromRemotePayload(std::string requestIdentifier, const Json& payload);

  // {"requestIdentifier", "content", "date"}.
  Json toDictionary() const;
};

// The player's answer to a notification (UNNotificationResponse).
struct UserNotificationResponse {
  // The player opened the application from the notification.
  static constexpr const char* kDefaultActionIdentifier =
      "com.apple.UNNotificationDefaultActionIdentifier";
  // The player swiped the notification away.
  static constexpr const char* kDismissActionIdentifier =
      "com.apple.UNNotificationDismissActionIdentifier";

  UserNotification notification;
  std::string actionIdentifier = kDefaultActionIdentifier;
};

// What the player allowed (UNNotificationSettings).
struct UserNotificationSettings {
  UserNotificationAuthorizationStatus authorizationStatus =
      UserNotificationAuthorizationStatus::NotDetermined;
  // Badge, sound and alert as allowed; none unless authorised in some way.
  UserNotificationAuthorizationOptions allowedOptions = UserNotificationAuthorizationOption::None;
};

}  // namespace orvane::platform
