#include "sdk/analytics/services/OVAdjustAttributionInfo.h"

#include "platform/base/format.h"

namespace orvane {

namespace {

std::string textOrNil(const std::optional<std::string>& text) { return text ? *text : "nil"; }

}  // namespace

std::optional<OVAdjustAttributionInfo> OVAdjustAttributionInfo::attributionInfoWithAttribution(
    const std::optional<platform::vendors::adjust::AdjustAttribution>& attribution) {
  if (!attribution) return std::nullopt;
  return initWithAttribution(*attribution);
}

OVAdjustAttributionInfo OVAdjustAttributionInfo::initWithAttribution(
    const platform::vendors::adjust::AdjustAttribution& attribution) {
  OVAdjustAttributionInfo info;
  info.campaign = attribution.campaign;
  info.creative = attribution.creative;
  info.network = attribution.network;
  info.adgroup = attribution.adgroup;
  info.isOrganic = attribution.network == "Organic";
  return info;
}

Json OVAdjustAttributionInfo::toDictionary() const {
  return Json{{"campaign", campaign.value_or("")},
              {"creative", creative.value_or("")},
              {"network", network.value_or("")},
              {"adgroup", adgroup.value_or("")},
              {"isOrganic", isOrganic}};
}

std::string OVAdjustAttributionInfo::description() const {
  return format(
      "<OVAdjustAttributionInfo: campaign=%@, creative=%@, network=%@, adgroup=%@, isOrganic=%@>",
      textOrNil(campaign), textOrNil(creative), textOrNil(network), textOrNil(adgroup),
      isOrganic ? "YES" : "NO");
}

}  // namespace orvane
