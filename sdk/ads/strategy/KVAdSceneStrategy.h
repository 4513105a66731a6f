#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVAdStrategy.h"

namespace orvane {

// The strategies the server hands out for one ad scene. Its name is the scene's key for every
// consumer ("SCENE_INTER_LEVEL_WIN", "SCENE_SDK_CONFIG" …).
struct KVAdSceneStrategy {
  std::optional<Json> scene_name;  // as received
  std::optional<Json> scene_desc;  // as received
  std::optional<Json> country;     // as received: one text in this form
  int64_t user_type = 0;
  std::vector<KVAdStrategy> strategy;  // in the server's order

  // None (logged) unless `dictionary` is an object; elements of "strategy" that are not
  // strategies are skipped one by one.
  static std::optional<KVAdSceneStrategy> sceneStrategyFromDictionary(
      const Json& dictionary);  // sceneStrategyFromDictionary:

  // The scene name when the server sent it as text; a name of another kind names no scene.
  std::optional<std::string> sceneName() const;

  // "<KVAdSceneStrategy: scene_name=…, scene_desc=…, country=…, user_type=…, strategies=…>"
  std::string description() const;
};

}  // namespace orvane
