#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What the Facebook manager hands to the application: the player's profile and a share's outcome.
// Times are seconds since 1970.

struct OVFacebookUserInfo {
  std::string userId;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> pictureURL;
  std::optional<double> loginTime;

  // From a profile answer or a cached dictionary: "id" else "userId", "name" else "userName",
  // "email", "picture"."data"."url" (each level a dictionary) else "pictureURL"; loginTime now.
  static OVFacebookUserInfo userInfoWithDictionary(
      const Json& dictionary);  // userInfoWithDictionary:
  // "userId", "name", "email", "pictureURL" and "loginTime", each only when set.
  Json toDictionary() const;
  std::string description() const;
};

struct OVFacebookShareResult {
  bool success = false;
  std::optional<std::string> message;
  std::optional<std::string> shareId;  // the post id
  std::optional<double> shareTime;

  // The message as given, else "分享成功" / "分享失败"; shareTime now.
  static OVFacebookShareResult resultWithSuccess(
      bool success, std::optional<std::string> message);  // resultWithSuccess:message:
  // The error's description as the message, else the defaults above.
  static OVFacebookShareResult initWithSuccess(
      bool success, const std::optional<Error>& error);  // initWithSuccess:error:
  std::string description() const;
};

// The error domain of the Facebook records.
inline constexpr char kOVFacebookErrorDomain[] = "com.orvanesdk.facebook";

// The default message of a Facebook error code ("Facebook操作失败" for codes outside 1000-1009).
std::string OVFacebookErrorDefaultMessage(int64_t code);
// An error of kOVFacebookErrorDomain with the message (else the code's default) under both the
// localized-description and the failure-reason keys.
Error OVFacebookError(int64_t code, const std::optional<std::string>& message = std::nullopt);

}  // namespace orvane
