#include "platform/vendors/levelplay/LPMAdInfo.h"

namespace orvane::platform::vendors::levelplay {

namespace {

void put(Json& dictionary, const char* key, const std::optional<std::string>& value) {
  if (value) dictionary[key] = *value;
}

}  // namespace

Json LPMAdInfo::toDictionary() const {
  Json dictionary = Json::object();
  put(dictionary, "adUnitId", adUnitId);
  put(dictionary, "adUnitName", adUnitName);
  put(dictionary, "adFormat", adFormat);
  put(dictionary, "adNetwork", adNetwork);
  put(dictionary, "instanceId", instanceId);
  put(dictionary, "instanceName", instanceName);
  if (revenue) dictionary["revenue"] = *revenue;
  put(dictionary, "precision", precision);
  put(dictionary, "auctionId", auctionId);
  put(dictionary, "placementName", placementName);
  return dictionary;
}

Error LPMError(int64_t code, const std::string& description) {
  return Error::withDescription(kLPMErrorDomain, code, description);
}

}  // namespace orvane::platform::vendors::levelplay
