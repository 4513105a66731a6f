#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVAdSceneStrategy.h"

namespace orvane {

// The ad-strategy answer's envelope. Parsing is lenient: once the envelope is an object nothing
// fails as a whole, each member falls back to its default and bad elements are skipped.
struct KVAdStrategyResponse {
  int64_t code = 0;  // the integer value of "code", text or number
  std::string message;
  std::vector<KVAdSceneStrategy> data;  // in the server's order

  // Only 200 is success here (0 is not).
  bool isSuccess() const { return code == 200; }

  // None unless `dictionary` is an object.
  static std::optional<KVAdStrategyResponse> responseFromDictionary(
      const Json& dictionary);  // responseFromDictionary:

  // "<KVAdStrategyResponse: code=…, message=…, scenes=…>"
  std::string description() const;
};

}  // namespace orvane
