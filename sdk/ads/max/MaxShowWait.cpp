/*
 * Reads the wait from the scene's strategy conditions and gives nullopt at the first missing or
 * unusable step, which secondsForScene() turns into its fallback.
 */
#include "sdk/ads/max/MaxShowWait.h"

#include "platform/base/Json.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"

namespace orvane {

std::optional<double> MaxShowWait::sceneWaitSeconds(const std::string& scene) {
  const std::optional<Json> conditions =
      KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(scene);
  if (!conditions || !conditions->is_object()) return std::nullopt;
  auto found = conditions->find("ad_wait_time");
  if (found == conditions->end() || !found->is_number() || found->is_boolean()) {
    return std::nullopt;
  }
  const double seconds = found->get<double>();
  // Written as a negation so that NaN is refused along with 0 and negatives.
  if (!(seconds > 0)) return std::nullopt;
  return seconds;
}

}  // namespace orvane
