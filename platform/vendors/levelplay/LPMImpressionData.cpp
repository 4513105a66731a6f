/*
 * Turns impression data into a JSON object that holds only the fields with a value, so a reader
 * can tell an absent field from an empty one. With no fields set the result is an empty object,
 * not null.
 */
#include "platform/vendors/levelplay/LPMImpressionData.h"

namespace orvane::platform::vendors::levelplay {

namespace {

void put(Json& dictionary, const char* key, const std::optional<std::string>& value) {
  if (value) dictionary[key] = *value;
}

}  // namespace

Json LPMImpressionData::toDictionary() const {
  Json dictionary = Json::object();
  // Written directly because put() takes strings only; a revenue of 0 is present and is kept.
  if (revenue) dictionary["revenue"] = *revenue;
  put(dictionary, "mediationAdUnitId", mediationAdUnitId);
  put(dictionary, "mediationAdUnitName", mediationAdUnitName);
  put(dictionary, "adFormat", adFormat);
  put(dictionary, "adNetwork", adNetwork);
  put(dictionary, "instanceName", instanceName);
  put(dictionary, "instanceId", instanceId);
  put(dictionary, "placement", placement);
  put(dictionary, "auctionId", auctionId);
  put(dictionary, "country", country);
  put(dictionary, "precision", precision);
  return dictionary;
}

}  // namespace orvane::platform::vendors::levelplay
