#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVGameStrategy.h"

namespace orvane {

// The game-strategy answer's envelope, read by the ad-strategy envelope's rules: lenient once it
// is an object, each member falls back to its default and bad elements are skipped.
struct KVGameStrategyResponse {
  int64_t code = 0;  // the integer value of "code", text or number
  std::string message;
  std::vector<KVGameSceneStrategy> data;  // in the server's order

  // Only 200 is success here (0 is not).
  bool isSuccess() const { return code == 200; }

  // None unless `dictionary` is an object.
  static std::optional<KVGameStrategyResponse> responseFromDictionary(
      const Json& dictionary);  // responseFromDictionary:

  // "<KVGameStrategyResponse: code=…, message=…, scenes=…>"
  std::string description() const;
};

}  // namespace orvane
