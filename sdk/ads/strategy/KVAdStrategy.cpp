/*
 * Builds one strategy from a JSON object, including its nested conditions, and prints it as one
 * line. Only a dictionary that is not an object rejects the whole strategy.
 */
#include "sdk/ads/strategy/KVAdStrategy.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::optional<KVAdStrategy> KVAdStrategy::strategyFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategy] 策略字典为空或类型错误");
    return std::nullopt;
  }
  KVAdStrategy strategy;
  strategy.rate = strategy_parsing::integerMember(dictionary, "rate", true);
  strategy.strategy_id = strategy_parsing::receivedMember(dictionary, "strategy_id");
  strategy.ad_status = strategy_parsing::integerMember(dictionary, "ad_status", true);
  // A missing "ad_cond" leaves the conditions empty without a log entry. One of the wrong kind is
  // logged and dropped, and the strategy itself is still returned.
  if (const Json* condition = KVJSONUtils::member(dictionary, "ad_cond")) {
    if (condition->is_object()) {
      strategy.ad_cond = KVAdCondition::conditionFromDictionary(*condition);
    } else {
      strategy_parsing::logTypeMismatch("ad_cond", *condition);
    }
  }
  return strategy;
}

std::string KVAdStrategy::description() const {
  // Both branches have to be std::string, hence the explicit conversion of the "(null)" text.
  return format("<KVAdStrategy: strategy_id=%@, rate=%ld, ad_status=%ld, ad_cond=%@>", strategy_id,
                rate, ad_status, ad_cond ? ad_cond->description() : std::string("(null)"));
}

}  // namespace orvane
