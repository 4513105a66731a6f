#pragma once

#include <optional>
#include <string>

#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookProfile.h"

namespace orvane {

// One signed-in Facebook account of the account cache: its profile and access token.
struct OVSUCacheItem {
  std::optional<platform::vendors::facebook::FacebookProfile> profile;
  std::optional<platform::vendors::facebook::FacebookAccessToken> token;

  bool operator==(const OVSUCacheItem&) const = default;

  // The stored form: a JSON object with "profile" and "token" (each left out when absent) in
  // their dictionary forms.
  std::string archive() const;
  // None for data that is not such an object, or whose "profile" or "token" does not read.
  static std::optional<OVSUCacheItem> unarchive(std::string_view data);
};

}  // namespace orvane
