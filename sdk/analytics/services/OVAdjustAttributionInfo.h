#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/vendors/adjust/AdjustAttribution.h"

namespace orvane {

// Where Adjust says this install came from, as the SDK hands it around: to the facade's
// mediation choice, the player profile and the event pipeline.
struct OVAdjustAttributionInfo {
  std::optional<std::string> campaign;
  std::optional<std::string> creative;
  std::optional<std::string> network;
  std::optional<std::string> adgroup;
  // Exactly the network "Organic"; Adjust spells it that way, so no case folding.
  bool isOrganic = false;

  // None for a missing attribution.
  static std::optional<OVAdjustAttributionInfo> attributionInfoWithAttribution(
      const std::optional<platform::vendors::adjust::AdjustAttribution>&
          attribution);  // attributionInfoWithAttribution:
  static OVAdjustAttributionInfo initWithAttribution(
      const platform::vendors::adjust::AdjustAttribution& attribution);  // initWithAttribution:

  // {"campaign", "creative", "network", "adgroup" (empty text when missing), "isOrganic"}.
  Json toDictionary() const;
  // "<OVAdjustAttributionInfo: campaign=…, creative=…, network=…, adgroup=…, isOrganic=YES|NO>",
  // a missing text shown as "nil".
  std::string description() const;

  bool operator==(const OVAdjustAttributionInfo&) const = default;
};

}  // namespace orvane
