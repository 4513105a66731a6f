/*
 * Reads the conditions of one strategy from JSON through the shared parsing template and prints
 * them as one line.
 */
#include "sdk/ads/strategy/KVAdCondition.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"

namespace orvane {

std::optional<KVAdCondition> KVAdCondition::conditionFromDictionary(const Json& dictionary) {
  // An array, text or null gives none here, which stays distinct from an empty object with no
  // conditions in it.
  if (!dictionary.is_object()) return std::nullopt;
  // "ad_daily_limit" and "ad_wait_time" are always numbers.
  return strategy_parsing::conditionsFromObject<KVAdCondition>(dictionary,
                                                               {"ad_daily_limit", "ad_wait_time"});
}

std::string KVAdCondition::description() const {
  return format(
      "<KVAdCondition: cur_level=%@, level_interval=%@, ad_mob_first=%@, "
      "additionalConditions=%@>",
      cur_level, level_interval, ad_mob_first, additionalConditions);
}

}  // namespace orvane
