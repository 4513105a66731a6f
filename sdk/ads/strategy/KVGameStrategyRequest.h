#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The body of the game-strategy request ("/api/qsdk/gameStrategy"): the same form as the ad
// strategy's; the signed client adds the common parameters and the signature.
struct KVGameStrategyRequest {
  std::optional<std::string> app_id;  // the configuration's application id
  std::optional<std::string> uuid;    // the login device identity

  static KVGameStrategyRequest requestWithAppId(
      std::optional<std::string> appId, std::optional<std::string> uuid);  // requestWithAppId:uuid:

  // {"app_id", "uuid"}, "" for a missing value.
  Json toDictionary() const;
  // "<KVGameStrategyRequest: app_id=…, uuid=…>"
  std::string description() const;
};

}  // namespace orvane
