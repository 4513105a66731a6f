#pragma once

#include <optional>
#include <string>

#include "platform/vendors/levelplay/LPMAdInfo.h"
#include "sdk/ads/format/OVAdEvents.h"
#include "sdk/ads/format/OVAdRevenueReport.h"

namespace orvane {

// The fields the IronSource format managers send about LevelPlay's ads, built in one place: the
// ThinkingData ad events (each event takes the keys it sends), the facade's show event and the
// Adjust ad revenue of a display.
struct OVLevelPlayEvents {
  using AdInfo = platform::vendors::levelplay::LPMAdInfo;

  // Unit, network, auction id and revenue of the ad, in `scene`.
  static OVAdEventFields ad(const std::string& adType, const AdInfo& info,
                            const std::optional<std::string>& scene);
  static OVAdEventFields unit(const std::string& adType, const std::optional<std::string>& adUnitId,
                              const std::string& source);
  static OVAdEventFields scene(const std::string& adType, const std::string& scene);
  static OVAdEventFields failure(const std::string& adType, const std::string& scene,
                                 const Json& code, const std::string& message);

  // The facade's show event: the ad's unit id, else `currentUnit`, else its instance id; its
  // auction id, else a new one.
  static OVAdShowEventFields showEvent(const std::string& scene, const AdInfo& info,
                                       const std::optional<std::string>& currentUnit);
  // Sends it through the facade, found by name; false when there is none.
  static bool reportShow(const std::string& eventName, const OVAdShowEventFields& fields);

  // Adjust's record of a display, with the last impression stored under `revenueKey`.
  static OVAdjustAdRevenueFields adjustRevenue(const AdInfo& info, const std::string& revenueKey);
};

inline bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace orvane
