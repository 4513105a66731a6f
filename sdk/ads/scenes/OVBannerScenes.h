#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The fixed vocabulary of banner scenes with their display names. Names compare whole and
// case-sensitively. Class operations only; the script reaches them by name.
class OVBannerScenes {
 public:
  OVBannerScenes() = delete;

  // Init, level enter, level win, shop, level fail, game pause, main menu, settings.
  static std::vector<std::string> allBannerScenes();
  static bool isValidBannerScene(const std::optional<std::string>& scene);  // isValidBannerScene:
  // The table's name; "未知场景(<scene>)" for another name, "未知场景" for none.
  static std::string displayNameForScene(
      const std::optional<std::string>& scene);  // displayNameForScene:
};

}  // namespace orvane
