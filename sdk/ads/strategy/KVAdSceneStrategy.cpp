/*
 * Builds the strategies of one scene from a JSON object and offers its name as text. The name,
 * description and country are kept as received, so a value of an unexpected kind doesn't reject
 * the scene. Each element of "strategy" is built by KVAdStrategy::strategyFromDictionary.
 */
#include "sdk/ads/strategy/KVAdSceneStrategy.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

std::optional<KVAdSceneStrategy> KVAdSceneStrategy::sceneStrategyFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategy] 场景策略字典为空或类型错误");
    return std::nullopt;
  }
  KVAdSceneStrategy scene;
  scene.scene_name = strategy_parsing::receivedMember(dictionary, "scene_name");
  scene.scene_desc = strategy_parsing::receivedMember(dictionary, "scene_desc");
  scene.country = strategy_parsing::receivedMember(dictionary, "country");
  scene.user_type = strategy_parsing::integerMember(dictionary, "user_type", true);
  scene.strategy = strategy_parsing::arrayMember<KVAdStrategy>(
      dictionary, "strategy", &KVAdStrategy::strategyFromDictionary);
  return scene;
}

std::optional<std::string> KVAdSceneStrategy::sceneName() const {
  // The kind is checked first because reading a non-text Json value as a string throws.
  if (scene_name && scene_name->is_string()) return scene_name->get<std::string>();
  return std::nullopt;
}

std::string KVAdSceneStrategy::description() const {
  // Prints the number of strategies, not their contents.
  return format(
      "<KVAdSceneStrategy: scene_name=%@, scene_desc=%@, country=%@, user_type=%ld, "
      "strategies=%lu>",
      scene_name, scene_desc, country, user_type, static_cast<unsigned long>(strategy.size()));
}

}  // namespace orvane
