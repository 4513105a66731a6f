#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::facebook {

// Posted on the setting thread whenever the current profile changes, with the new and the old
// profile in their dictionary form (absent when none).
inline constexpr const char* FBSDKProfileDidChangeNotification =
    "FBSDKProfileDidChangeNotification";
inline constexpr const char* FBSDKProfileChangeNewKey = "FBSDKProfileChangeNewKey";
inline constexpr const char* FBSDKProfileChangeOldKey = "FBSDKProfileChangeOldKey";

// The signed-in user's public profile (FBSDKProfile). The current profile belongs to this process
// run; setting it announces the change.
struct FacebookProfile {
  std::string userID;
  std::optional<std::string> firstName;
  std::optional<std::string> middleName;
  std::optional<std::string> lastName;
  std::optional<std::string> name;
  std::optional<std::string> linkURL;
  std::optional<std::string> imageURL;
  double refreshDate = 0;  // seconds since 1970

  bool operator==(const FacebookProfile&) const = default;

  // The storable form, and back; none for a dictionary without a user id or with a field of the
  // wrong kind.
  Json toDictionary() const;
  static std::optional<FacebookProfile> fromDictionary(const Json& dictionary);

  static std::optional<FacebookProfile> currentProfile();
  // Posts FBSDKProfileDidChangeNotification when the profile differs from the current one.
  static void setCurrentProfile(const std::optional<FacebookProfile>& profile);
};

}  // namespace orvane::platform::vendors::facebook
