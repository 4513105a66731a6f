/*
 * Turns LevelPlay's ad info and plain values into the field structs that the format managers
 * report. The event builders set only the fields they are given and leave the others at their
 * defaults. showEvent also fills gaps through fallbacks, and its result is what reportShow
 * expects. Nothing is kept here between calls, though adjustRevenue reads a revenue stored
 * earlier.
 */
#include "sdk/ads/ironsource/OVLevelPlayEvents.h"

#include "platform/base/ClassRegistry.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"

namespace orvane {

OVAdEventFields OVLevelPlayEvents::ad(const std::string& adType, const AdInfo& info,
                                      const std::optional<std::string>& scene) {
  OVAdEventFields fields;
  fields.adType = adType;
  fields.adUnitId = info.adUnitId;
  fields.network = info.adNetwork;
  fields.scene = scene;
  fields.auctionId = info.auctionId;
  fields.revenue = info.revenue;
  return fields;
}

OVAdEventFields OVLevelPlayEvents::unit(const std::string& adType,
                                        const std::optional<std::string>& adUnitId,
                                        const std::string& source) {
  OVAdEventFields fields;
  fields.adType = adType;
  fields.adUnitId = adUnitId;
  fields.adSource = source;
  return fields;
}

OVAdEventFields OVLevelPlayEvents::scene(const std::string& adType, const std::string& scene) {
  OVAdEventFields fields;
  fields.adType = adType;
  fields.scene = scene;
  return fields;
}

OVAdEventFields OVLevelPlayEvents::failure(const std::string& adType, const std::string& scene,
                                           const Json& code, const std::string& message) {
  // The class name is needed because the parameter `scene` hides the function of the same name.
  OVAdEventFields fields = OVLevelPlayEvents::scene(adType, scene);
  fields.errorCode = code;
  fields.errorMsg = message;
  return fields;
}

OVAdShowEventFields OVLevelPlayEvents::showEvent(const std::string& scene, const AdInfo& info,
                                                 const std::optional<std::string>& currentUnit) {
  OVAdShowEventFields fields;
  fields.scene = scene;
  fields.adUnitId = info.adUnitId;
  // Each fallback runs only if the value so far is missing or empty. With an empty unit id and a
  // current unit "u1" the result is "u1", and the instance id is not looked at.
  if (!hasText(fields.adUnitId)) fields.adUnitId = currentUnit;
  if (!hasText(fields.adUnitId)) fields.adUnitId = info.instanceId;
  fields.network = info.adNetwork;
  fields.revenue = info.revenue;
  // hasText comes before the dereference, and an id that is present but empty is also replaced by
  // a new one.
  fields.auctionId = hasText(info.auctionId) ? *info.auctionId : OVConfigReader::auctionId();
  return fields;
}

bool OVLevelPlayEvents::reportShow(const std::string& eventName,
                                   const OVAdShowEventFields& fields) {
  // Looked up on each call, so a facade registered later is found without any set-up here.
  auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
  if (!facade) return false;
  facade->reportEventWithName(eventName, OVAdRevenueReport::showEventParameters(fields));
  return true;
}

OVAdjustAdRevenueFields OVLevelPlayEvents::adjustRevenue(const AdInfo& info,
                                                         const std::string& revenueKey) {
  OVAdjustAdRevenueFields adjust;
  adjust.source = OVAdRevenueReport::IronSourceAdjustSource;
  // Taken from the store and not from info.revenue, so the impression has to be stored under this
  // key before the record is built.
  adjust.revenue = OVAdRevenueReport::storedRevenue(revenueKey);
  adjust.network = info.adNetwork;
  adjust.unit = info.adUnitId;
  adjust.placement = info.placementName;
  adjust.partnerParameters = {
      {"ad_format", info.adUnitId}, {"ad_unit_id", info.instanceId}, {"auctionId", info.auctionId}};
  return adjust;
}

}  // namespace orvane
