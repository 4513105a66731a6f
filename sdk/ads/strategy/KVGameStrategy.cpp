/*
 * Builds game scene strategies from the server's JSON, from the scene down through its strategies
 * to their conditions and actions. A value that is not an object gives no record, while a bad
 * member inside an object only falls back to none, 0 or an empty list and the rest is kept.
 * Warnings go out under the game strategy log prefix.
 */
#include "sdk/ads/strategy/KVGameStrategy.h"

#include <string_view>

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr std::string_view kLog = strategy_parsing::kGameStrategyLog;

// The record of an object member through `parse`; a member of another kind is logged and gives
// none.
template <class Record, class Parse>
std::optional<Record> objectMember(const Json& dictionary, std::string_view key, Parse parse) {
  // A missing member ends here without a log line. A JSON null counts as present and is logged
  // below as a wrong kind.
  const Json* value = strategy_parsing::member(dictionary, key);
  if (!value) return std::nullopt;
  if (!value->is_object()) {
    strategy_parsing::logTypeMismatch(key, *value, kLog);
    return std::nullopt;
  }
  return parse(*value);
}

// An array member as it is; anything else gives the empty list.
Json listMember(const Json& dictionary, std::string_view key) {
  const Json* value = strategy_parsing::member(dictionary, key);
  // Returns a copy, so the record does not depend on the life of the parsed dictionary.
  if (value && value->is_array()) return *value;
  return Json::array();
}

}  // namespace

std::optional<KVGameStrategy> KVGameStrategy::strategyFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) {
    KVLogUtils::warning(KVLogTagGeneral, "[GameStrategy] 策略字典为空或类型错误");
    return std::nullopt;
  }
  KVGameStrategy strategy;
  // Text and fractions are accepted: "15" gives 15 and 2.9 gives 2. Null or an object gives 0 and
  // a warning.
  strategy.rate = strategy_parsing::integerMember(dictionary, "rate", true, kLog);
  strategy.strategy_id = strategy_parsing::receivedMember(dictionary, "strategy_id");
  strategy.conditions = objectMember<KVGameConditions>(dictionary, "conditions",
                                                       &KVGameConditions::conditionsFromDictionary);
  strategy.actions =
      objectMember<KVGameActions>(dictionary, "actions", &KVGameActions::actionsFromDictionary);
  return strategy;
}

std::string KVGameStrategy::description() const {
  // A missing part prints as "(null)", which keeps the line's shape the same for each strategy.
  return format("<KVGameStrategy: strategy_id=%@, rate=%ld, conditions=%@, actions=%@>",
                strategy_id, rate, conditions ? conditions->description() : std::string("(null)"),
                actions ? actions->description() : std::string("(null)"));
}

std::optional<KVGameSceneStrategy> KVGameSceneStrategy::sceneStrategyFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) {
    KVLogUtils::warning(KVLogTagGeneral, "[GameStrategy] 场景策略字典为空或类型错误");
    return std::nullopt;
  }
  KVGameSceneStrategy scene;
  scene.scene_name = strategy_parsing::receivedMember(dictionary, "scene_name");
  scene.scene_desc = strategy_parsing::receivedMember(dictionary, "scene_desc");
  // Only the warning is decided here: a country that is present but no array is logged, a missing
  // one is not. listMember then gives the empty list in both cases.
  if (const Json* country = strategy_parsing::member(dictionary, "country");
      country && !country->is_array()) {
    KVLogUtils::warning(KVLogTagGeneral, "[GameStrategy] country字段不是数组类型: %@", *country);
  }
  scene.country = listMember(dictionary, "country");
  scene.user_type = strategy_parsing::integerMember(dictionary, "user_type", true, kLog);
  // Unlike country, channels of a wrong kind become the empty list without a warning.
  scene.channels = listMember(dictionary, "channels");
  // Skipped elements leave no gap, so a strategy's index here can be lower than its index in the
  // server's list.
  scene.strategy = strategy_parsing::arrayMember<KVGameStrategy>(
      dictionary, "strategy", &KVGameStrategy::strategyFromDictionary, kLog);
  return scene;
}

std::string KVGameSceneStrategy::description() const {
  return format(
      "<KVGameSceneStrategy: scene_name=%@, scene_desc=%@, country=%@, user_type=%ld, "
      "channels=%@, strategies=%lu>",
      scene_name, scene_desc, country, user_type, channels,
      static_cast<unsigned long>(strategy.size()));
}

}  // namespace orvane
