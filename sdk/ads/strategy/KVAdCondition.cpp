#include "sdk/ads/strategy/KVAdCondition.h"

#include <string_view>

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"

namespace orvane {

namespace {

bool isNamedMember(std::string_view key) {
  return key == "cur_level" || key == "level_interval" || key == "ad_mob_first";
}

// "ad_daily_limit" and "ad_wait_time" are always numbers: a text by its integer value, anything
// that is neither text nor number as 0.
Json additionalValue(std::string_view key, const Json& value) {
  if (key != "ad_daily_limit" && key != "ad_wait_time") return value;
  if (value.is_number() || value.is_boolean()) return value;
  if (value.is_string()) return KVSDKStartupConfig::integerFromValue(value);
  return 0;
}

}  // namespace

std::optional<KVAdCondition> KVAdCondition::conditionFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVAdCondition condition;
  condition.cur_level = strategy_parsing::numberMember(dictionary, "cur_level");
  condition.level_interval = strategy_parsing::numberMember(dictionary, "level_interval");
  condition.ad_mob_first = strategy_parsing::booleanNumberMember(dictionary, "ad_mob_first");
  Json others = Json::object();
  for (const auto& [key, value] : dictionary.items()) {
    if (!isNamedMember(key)) others[key] = additionalValue(key, value);
  }
  if (!others.empty()) condition.additionalConditions = std::move(others);
  return condition;
}

std::string KVAdCondition::description() const {
  return format(
      "<KVAdCondition: cur_level=%@, level_interval=%@, ad_mob_first=%@, "
      "additionalConditions=%@>",
      cur_level, level_interval, ad_mob_first, additionalConditions);
}

}  // namespace orvane
