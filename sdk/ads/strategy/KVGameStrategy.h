#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVGameConditions.h"

namespace orvane {

// One strategy of a game scene: when it applies (conditions) and what the game does (actions).
struct KVGameStrategy {
  int64_t rate = 0;
  std::optional<Json> strategy_id;  // as received
  std::optional<KVGameConditions> conditions;
  std::optional<KVGameActions> actions;

  // None (logged) unless `dictionary` is an object. "conditions" and "actions" of another kind
  // than an object are logged and left none.
  static std::optional<KVGameStrategy> strategyFromDictionary(
      const Json& dictionary);  // strategyFromDictionary:

  // "<KVGameStrategy: strategy_id=…, rate=…, conditions=…, actions=…>"
  std::string description() const;
};

// The game strategies the server hands out for one scene. Unlike the ad form, "country" is a
// list, and the scene carries a channel list.
struct KVGameSceneStrategy {
  std::optional<Json> scene_name;  // as received
  std::optional<Json> scene_desc;  // as received
  Json country = Json::array();    // empty unless the server sent a list
  int64_t user_type = 0;
  Json channels = Json::array();         // empty unless the server sent a list
  std::vector<KVGameStrategy> strategy;  // in the server's order

  // None (logged) unless `dictionary` is an object; elements of "strategy" that are not
  // strategies are skipped one by one.
  static std::optional<KVGameSceneStrategy> sceneStrategyFromDictionary(
      const Json& dictionary);  // sceneStrategyFromDictionary:

  // "<KVGameSceneStrategy: scene_name=…, scene_desc=…, country=…, user_type=…, channels=…,
  // strategies=…>"
  std::string description() const;
};

}  // namespace orvane
