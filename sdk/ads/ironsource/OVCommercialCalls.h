#pragma once

#include <string>

namespace orvane {

// What the IronSource format managers ask of the commercial policy, in one place: whether the
// format runs two units, whether a unit may show now, and the load, network, Facebook show and
// click records.
struct OVCommercialCalls {
  static bool isDualAdEnabledForAdType(const std::string& adType);  // isDualAdEnabledForAdType:
  static bool shouldShowAd(const std::string& adUnitId, const std::string& adType,
                           bool isSecondaryAdUnit);  // shouldShowAd:adType:isSecondaryAdUnit:
  static void recordAdLoadRequest(const std::string& adUnitId,
                                  const std::string& adType);  // recordAdLoadRequest:adType:
  static void recordAdNetworkInfo(const std::string& network,
                                  const std::string& adUnitId);  // recordAdNetworkInfo:adUnitId:
  static void recordFacebookAdShow();
  static void recordFacebookAdClick();
};

}  // namespace orvane
