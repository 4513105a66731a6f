#include "sdk/ads/ironsource/OVCommercialCalls.h"

#include "sdk/foundation/config/OVConfigReader.h"

namespace orvane {

// The dual-unit switch is the configuration's; the policy's show decision and records join here.
bool OVCommercialCalls::isDualAdEnabledForAdType(const std::string& /*adType*/) {
  return OVConfigReader::isDualAdConfigEnabled();
}

bool OVCommercialCalls::shouldShowAd(const std::string& /*adUnitId*/, const std::string& /*adType*/,
                                     bool /*isSecondaryAdUnit*/) {
  return true;
}

void OVCommercialCalls::recordAdLoadRequest(const std::string& /*adUnitId*/,
                                            const std::string& /*adType*/) {}

void OVCommercialCalls::recordAdNetworkInfo(const std::string& /*network*/,
                                            const std::string& /*adUnitId*/) {}

void OVCommercialCalls::recordFacebookAdShow() {}

void OVCommercialCalls::recordFacebookAdClick() {}

}  // namespace orvane
