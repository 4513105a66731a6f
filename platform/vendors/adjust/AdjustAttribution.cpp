#include "platform/vendors/adjust/AdjustAttribution.h"

#include "platform/base/Description.h"

namespace orvane::platform::vendors::adjust {

Json AdjustAttribution::toDictionary() const {
  Json dictionary = Json::object();
  if (network) dictionary["network"] = *network;
  if (campaign) dictionary["campaign"] = *campaign;
  if (adgroup) dictionary["adgroup"] = *adgroup;
  if (creative) dictionary["creative"] = *creative;
  return dictionary;
}

std::string AdjustAttribution::description() const { return orvane::description(toDictionary()); }

}  // namespace orvane::platform::vendors::adjust
