#pragma once

#include <optional>
#include <string>

namespace orvane {

// The commercial-policy questions and records of the MAX format managers, asked of the class
// "OVCommercialManager" by name. Without that class (or one of its operations) the answers are
// the policy's permissive ones: dual mode as the configuration says (OVConfigReader
// isDualAdConfigEnabled), every show allowed, no switch, no preferred unit; records are dropped.
struct MaxCommercialPolicy {
  static constexpr const char* kClassName = "OVCommercialManager";

  static bool isDualAdEnabledForAdType(const std::string& adType);  // isDualAdEnabledForAdType:
  // shouldShowAd:adType:isSecondaryAdUnit:
  static bool shouldShowAd(const std::string& adUnitId, const std::string& adType,
                           bool isSecondaryAdUnit);
  // shouldSwitchAdForType:adUnitId:
  static bool shouldSwitchAdForType(const std::string& adType, const std::string& adUnitId);
  // recordAdUnitPerformance:ecpm:fillRate:clickRate:isSuccess:
  static void recordAdUnitPerformance(const std::string& adUnitId, double ecpm, double fillRate,
                                      double clickRate, bool isSuccess);
  // compareAdUnitsAndSelectOptimal:secondaryAdUnitId:
  static std::optional<std::string> compareAdUnitsAndSelectOptimal(
      const std::optional<std::string>& primaryAdUnitId,
      const std::optional<std::string>& secondaryAdUnitId);
};

}  // namespace orvane
