/*
 * Turns one step of an ad into a JSON object of "w_" keys and passes named events on to
 * OVThinkingManager. The builders keep no state: small helpers replace an absent value with "" or
 * 0, so a key is sent even when its value is unknown. showClick() is the base of showSuccess() and
 * showCompleted(), so a key added there reaches all three events. A caller builds the properties,
 * may add keys of its own, then gives them to track() with the event name.
 */
#include "sdk/ads/format/OVAdEvents.h"

#include "sdk/analytics/services/OVThinkingManager.h"

namespace orvane {

namespace {

Json text(const std::optional<std::string>& value) { return value ? *value : std::string(); }

Json revenue(const OVAdEventFields& fields) { return fields.revenue.value_or(0.0); }

// Tests for JSON null, the state of a field nobody set. A code that was set passes through with
// its JSON type, so "4001" stays a string and -1 stays a number.
Json errorCode(const OVAdEventFields& fields) {
  return fields.errorCode.is_null() ? Json(0) : fields.errorCode;
}

Json fillTime(const OVAdEventFields& fields) { return fields.fillTimeMs.value_or(0); }

}  // namespace

Json OVAdEvents::fillRequest(const OVAdEventFields& f) {
  return {{"w_ad_type", text(f.adType)},
          {"w_ad_unit_id", text(f.adUnitId)},
          {"w_ad_source", text(f.adSource)}};
}

Json OVAdEvents::fillSuccess(const OVAdEventFields& f) {
  return {{"w_fill_time", fillTime(f)},
          {"w_ad_type", text(f.adType)},
          {"w_ad_unit_id", text(f.adUnitId)},
          {"w_network", text(f.network)},
          {"w_ad_source", text(f.adSource)}};
}

Json OVAdEvents::fillFail(const OVAdEventFields& f) {
  return {{"w_fill_time", fillTime(f)},       {"w_ad_type", text(f.adType)},
          {"w_ad_unit_id", text(f.adUnitId)}, {"w_error_code", errorCode(f)},
          {"w_error_msg", text(f.errorMsg)},  {"w_ad_source", text(f.adSource)}};
}

Json OVAdEvents::showRequest(const OVAdEventFields& f) {
  return {{"w_ad_scene", text(f.scene)}, {"w_ad_type", text(f.adType)}};
}

Json OVAdEvents::showSuccess(const OVAdEventFields& f) {
  Json properties = showClick(f);
  properties["w_auctionId"] = text(f.auctionId);
  return properties;
}

Json OVAdEvents::showFail(const OVAdEventFields& f) {
  return {{"w_ad_scene", text(f.scene)},
          {"w_ad_type", text(f.adType)},
          {"w_error_code", errorCode(f)},
          {"w_error_msg", text(f.errorMsg)}};
}

Json OVAdEvents::showClick(const OVAdEventFields& f) {
  return {{"w_ad_scene", text(f.scene)},
          {"w_ad_type", text(f.adType)},
          {"w_ad_unit_id", text(f.adUnitId)},
          {"w_network", text(f.network)},
          {"w_ad_revenue", revenue(f)}};
}

Json OVAdEvents::showCompleted(const OVAdEventFields& f) { return showClick(f); }

Json OVAdEvents::formatShow(const std::optional<std::string>& scene,
                            const std::optional<double>& revenueValue) {
  // The scaling is applied here, so callers pass the unscaled revenue: 0.002 is sent as 2.0. The
  // fill and show builders above send revenue unscaled.
  return {{"w_scene", text(scene)}, {"w_revenue", revenueValue.value_or(0.0) * 1000.0}};
}

Json OVAdEvents::formatShow(const std::optional<std::string>& scene,
                            const std::optional<double>& revenueValue,
                            const std::optional<std::string>& auctionId) {
  // Two arguments select the overload above, so this adds the id to its result and does not call
  // itself.
  Json properties = formatShow(scene, revenueValue);
  properties["w_auctionId"] = text(auctionId);
  return properties;
}

void OVAdEvents::track(const std::string& name, const Json& properties) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(name, properties);
}

}  // namespace orvane
