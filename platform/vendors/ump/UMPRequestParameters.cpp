#include "platform/vendors/ump/UMPRequestParameters.h"

namespace orvane::platform::vendors::ump {

Json UMPDebugSettings::toDictionary() const {
  return Json{{"geography", static_cast<int>(geography)},
              {"testDeviceIdentifiers", testDeviceIdentifiers}};
}

Json UMPRequestParameters::toDictionary() const {
  Json dictionary = {{"tagForUnderAgeOfConsent", tagForUnderAgeOfConsent}};
  if (debugSettings) dictionary["debugSettings"] = debugSettings->toDictionary();
  return dictionary;
}

}  // namespace orvane::platform::vendors::ump
