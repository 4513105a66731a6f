#pragma once

#include <optional>
#include <string>

namespace orvane {

// How long a MAX show request may wait for a load: the scene's "ad_wait_time" when its enabled
// strategy conditions give a number above 0.
struct MaxShowWait {
  static std::optional<double> sceneWaitSeconds(const std::string& scene);
  // The same, else `fallback`.
  static double secondsForScene(const std::string& scene, double fallback) {
    return sceneWaitSeconds(scene).value_or(fallback);
  }
};

}  // namespace orvane
