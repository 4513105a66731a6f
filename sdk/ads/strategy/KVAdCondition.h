#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The conditions of one strategy (its "ad_cond" object). The three named members are read out;
// every other member stays in additionalConditions under its own key, as the server sent it,
// except "ad_daily_limit" and "ad_wait_time", which always hold numbers.
struct KVAdCondition {
  std::optional<Json> cur_level;       // a number: minimum player level
  std::optional<Json> level_interval;  // a number: levels between two shows
  std::optional<Json> ad_mob_first;    // a number or boolean: prefer the AdMob network
  // An object with the other members; none when there are none.
  std::optional<Json> additionalConditions;

  // None unless `dictionary` is an object.
  static std::optional<KVAdCondition> conditionFromDictionary(
      const Json& dictionary);  // conditionFromDictionary:

  // "<KVAdCondition: cur_level=…, level_interval=…, ad_mob_first=…, additionalConditions=…>"
  std::string description() const;
};

}  // namespace orvane
