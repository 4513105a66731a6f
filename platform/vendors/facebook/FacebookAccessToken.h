#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::facebook {

// Posted on the setting thread whenever the current access token changes; the user information
// holds the new and the old token in their dictionary form (absent when none).
inline constexpr const char* FBSDKAccessTokenDidChangeNotification =
    "FBSDKAccessTokenDidChangeNotification";
inline constexpr const char* FBSDKAccessTokenChangeNewKey = "FBSDKAccessTokenChangeNewKey";
inline constexpr const char* FBSDKAccessTokenChangeOldKey = "FBSDKAccessTokenChangeOldKey";
// A boolean: whether the user behind the token changed.
inline constexpr const char* FBSDKAccessTokenDidChangeUserIDKey =
    "FBSDKAccessTokenDidChangeUserIDKey";

// The Facebook SDK's access token (FBSDKAccessToken): what a login grants. Times are seconds since
// 1970. The current token belongs to this process run; setting it announces the change.
struct FacebookAccessToken {
  std::string tokenString;
  std::string appID;
  std::string userID;
  std::vector<std::string> permissions;
  std::vector<std::string> declinedPermissions;
  double expirationDate = 0;
  double refreshDate = 0;

  // Every field equal (isEqualToAccessToken:).
  bool isEqualToAccessToken(const FacebookAccessToken& other) const;
  bool operator==(const FacebookAccessToken& other) const { return isEqualToAccessToken(other); }

  // The storable form: a dictionary of every field, and back. None for a dictionary that lacks
  // the token string or holds a field of the wrong kind.
  Json toDictionary() const;
  static std::optional<FacebookAccessToken> fromDictionary(const Json& dictionary);

  static std::optional<FacebookAccessToken> currentAccessToken();
  // Posts FBSDKAccessTokenDidChangeNotification when the token differs from the current one.
  static void setCurrentAccessToken(const std::optional<FacebookAccessToken>& token);
};

}  // namespace orvane::platform::vendors::facebook
