/*
 * Picks which of two ad units to show from their readiness and eCPM, and names the unit for
 * events. chooseUnitId maps the slot that choose returns to an id; sourceLabel goes the other way,
 * from an id to a label.
 */
#include "sdk/ads/format/OVAdUnitChooser.h"

namespace orvane {

std::optional<OVAdUnitSlot> OVAdUnitChooser::choose(const OVAdUnitState& primary,
                                                    const OVAdUnitState& secondary,
                                                    OVNoneReady noneReady) {
  if (primary.ready && secondary.ready) {
    return primary.ecpm >= secondary.ecpm ? OVAdUnitSlot::Primary : OVAdUnitSlot::Secondary;
  }
  if (primary.ready) return OVAdUnitSlot::Primary;
  if (secondary.ready) return OVAdUnitSlot::Secondary;
  // The eCPMs play no part here, even if the secondary's is higher.
  if (noneReady == OVNoneReady::Primary) return OVAdUnitSlot::Primary;
  return std::nullopt;
}

std::optional<std::string> OVAdUnitChooser::chooseUnitId(
    bool dualMode, const std::string& primaryId, const std::string& secondaryId,
    const OVAdUnitState& primary, const OVAdUnitState& secondary, OVNoneReady noneReady) {
  // Readiness is ignored outside dual mode.
  if (!dualMode) return primaryId.empty() ? std::nullopt : std::optional<std::string>(primaryId);
  const auto slot = choose(primary, secondary, noneReady);
  if (!slot) return std::nullopt;
  const std::string& id = *slot == OVAdUnitSlot::Primary ? primaryId : secondaryId;
  // There is no fallback to the other unit's id.
  if (id.empty()) return std::nullopt;
  return id;
}

std::string OVAdUnitChooser::sourceLabel(bool dualMode, const std::string& unitId,
                                         const std::string& primaryId,
                                         const std::string& secondaryId) {
  if (!dualMode) return "single";
  // Without the emptiness test, an empty unit id would match an unset primary id.
  if (!unitId.empty() && unitId == primaryId) return "primary";
  if (!unitId.empty() && unitId == secondaryId) return "secondary";
  return "unknown";
}

}  // namespace orvane
