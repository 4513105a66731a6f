#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVAdCondition.h"

namespace orvane {

// One strategy of a scene. Only a strategy whose ad_status is 1 counts as enabled; among the
// enabled ones the highest rate wins (a priority, not a weight).
struct KVAdStrategy {
  int64_t rate = 0;
  std::optional<Json> strategy_id;  // as received
  int64_t ad_status = 0;
  std::optional<KVAdCondition> ad_cond;

  // None (logged) unless `dictionary` is an object.
  static std::optional<KVAdStrategy> strategyFromDictionary(
      const Json& dictionary);  // strategyFromDictionary:

  // "<KVAdStrategy: strategy_id=…, rate=…, ad_status=…, ad_cond=…>"
  std::string description() const;
};

}  // namespace orvane
