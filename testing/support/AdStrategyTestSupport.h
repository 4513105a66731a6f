#pragma once

// Shared pieces of the ad-strategy tests: scene and strategy dictionaries as the server sends
// them, and answers handed to the strategy manager.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"

namespace orvane::test {

// One strategy of a scene; `condition` is its "ad_cond" (left out when null).
inline Json strategyJson(const std::string& id, int64_t adStatus, int64_t rate,
                         const Json& condition = nullptr) {
  Json strategy = {{"strategy_id", id}, {"ad_status", adStatus}, {"rate", rate}};
  if (!condition.is_null()) strategy["ad_cond"] = condition;
  return strategy;
}

inline Json sceneJson(const std::string& name, const Json& strategies) {
  return {{"scene_name", name},
          {"scene_desc", name + " desc"},
          {"country", "ALL"},
          {"user_type", 0},
          {"strategy", strategies}};
}
// A braced list is always the list of strategies (a single element in braces would otherwise
// pass as that element itself).
inline Json sceneJson(const std::string& name, std::initializer_list<Json> strategies) {
  return sceneJson(name, Json(std::vector<Json>(strategies)));
}

// A scene with one enabled strategy holding `condition`.
inline Json enabledSceneJson(const std::string& name, const Json& condition) {
  return sceneJson(name, Json::array({strategyJson(name + "-1", 1, 10, condition)}));
}

// The successful answer with these scenes.
inline Json strategyAnswer(const Json& scenes) {
  return {{"code", 200}, {"message", "success"}, {"data", scenes}};
}
inline Json strategyAnswer(std::initializer_list<Json> scenes) {
  return strategyAnswer(Json(std::vector<Json>(scenes)));
}

// Hands the successful answer with these scenes to the shared manager.
inline void storeStrategies(const Json& scenes) {
  auto response = KVAdStrategyResponse::responseFromDictionary(strategyAnswer(scenes));
  ASSERT_TRUE(response);
  KVAdStrategyManager::sharedManager().updateStrategiesFromResponse(response);
}
inline void storeStrategies(std::initializer_list<Json> scenes) {
  storeStrategies(Json(std::vector<Json>(scenes)));
}

}  // namespace orvane::test
