#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The body of a push-token upload.
struct KVFCMRequest {
  std::optional<std::string> app_id;
  std::optional<std::string> uuid;
  std::optional<std::string> fcm_token;

  static KVFCMRequest requestWithAppId(
      std::optional<std::string> appId, std::optional<std::string> uuid,
      std::optional<std::string> fcmToken);  // requestWithAppId:uuid:fcmToken:
  // Each present field under its wire key; values go out unchecked.
  Json toDictionary() const;
  // The token only as its fingerprint.
  std::string description() const;
};

}  // namespace orvane
