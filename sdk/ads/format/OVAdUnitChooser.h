#pragma once

#include <optional>
#include <string>

namespace orvane {

// Which of a format's two ad units.
enum class OVAdUnitSlot { Primary, Secondary };

// One unit as the chooser sees it: ready (its loaded flag is set and, where the format asks, its
// ad object reports ready) and the eCPM its last load reported (0 when none).
struct OVAdUnitState {
  bool ready = false;
  double ecpm = 0.0;
};

// What a choice gives when neither unit is ready: the primary unit, or none where a format says so.
enum class OVNoneReady { Primary, None };

// The choice of the unit to show (selectOptimalAdUnitId) every dual-unit manager shares: both
// ready, the higher eCPM, ties to the primary; one ready, that one; none, as `noneReady` says.
struct OVAdUnitChooser {
  static std::optional<OVAdUnitSlot> choose(const OVAdUnitState& primary,
                                            const OVAdUnitState& secondary,
                                            OVNoneReady noneReady = OVNoneReady::Primary);

  // The same on unit ids: outside dual mode the primary id; in dual mode the chosen slot's id.
  // No id (or an empty one) when the choice is none.
  static std::optional<std::string> chooseUnitId(bool dualMode, const std::string& primaryId,
                                                 const std::string& secondaryId,
                                                 const OVAdUnitState& primary,
                                                 const OVAdUnitState& secondary,
                                                 OVNoneReady noneReady = OVNoneReady::Primary);

  // switchToSecondaryAdIfNeeded's test: the primary is not usable and the secondary is.
  static bool shouldSwitchToSecondary(bool primaryUsable, bool secondaryUsable) {
    return !primaryUsable && secondaryUsable;
  }

  // The ad unit source label of a unit id in events: "single" outside dual mode, else "primary",
  // "secondary" or "unknown" (primary first).
  static std::string sourceLabel(bool dualMode, const std::string& unitId,
                                 const std::string& primaryId, const std::string& secondaryId);
};

}  // namespace orvane
