/*
 * Turns policy questions into calls by name on the class registry and maps the Json answers back
 * to C++ types. Each question goes through ask(), and the result is then checked for the expected
 * type, so a missing operation and an answer of the wrong type both end in the same fallback.
 */
#include "sdk/ads/max/MaxCommercialPolicy.h"

#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "sdk/foundation/config/OVConfigReader.h"

namespace orvane {

namespace {

// The answer of the class operation, or none when the class or the operation is missing.
std::optional<Json> ask(const std::string& selector, const std::vector<Json>& args) {
  platform::ClassRegistry& registry = platform::ClassRegistry::shared();
  // Checked before the call so that a missing operation gives nullopt, which stays distinct from
  // an operation that answered null.
  if (!registry.responds(MaxCommercialPolicy::kClassName, selector)) return std::nullopt;
  return registry.call(MaxCommercialPolicy::kClassName, selector, args);
}

// No conversion is tried: an answer of 1 or "true" is not a Json boolean and yields the fallback.
bool boolAnswer(const std::optional<Json>& answer, bool fallback) {
  return answer && answer->is_boolean() ? answer->get<bool>() : fallback;
}

// An absent id is sent as null, which keeps the second id in its own argument position.
Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

bool MaxCommercialPolicy::isDualAdEnabledForAdType(const std::string& adType) {
  // The fallback is an ordinary argument, so the configuration is read on each call, even when the
  // class answers.
  return boolAnswer(ask("+isDualAdEnabledForAdType:", {adType}),
                    OVConfigReader::isDualAdConfigEnabled());
}

bool MaxCommercialPolicy::shouldShowAd(const std::string& adUnitId, const std::string& adType,
                                       bool isSecondaryAdUnit) {
  return boolAnswer(
      ask("+shouldShowAd:adType:isSecondaryAdUnit:", {adUnitId, adType, isSecondaryAdUnit}), true);
}

bool MaxCommercialPolicy::shouldSwitchAdForType(const std::string& adType,
                                                const std::string& adUnitId) {
  // The type comes before the unit here, the reverse of shouldShowAd; the order has to follow the
  // selector.
  return boolAnswer(ask("+shouldSwitchAdForType:adUnitId:", {adType, adUnitId}), false);
}

void MaxCommercialPolicy::recordAdUnitPerformance(const std::string& adUnitId, double ecpm,
                                                  double fillRate, double clickRate,
                                                  bool isSuccess) {
  ask("+recordAdUnitPerformance:ecpm:fillRate:clickRate:isSuccess:",
      {adUnitId, ecpm, fillRate, clickRate, isSuccess});
}

std::optional<std::string> MaxCommercialPolicy::compareAdUnitsAndSelectOptimal(
    const std::optional<std::string>& primaryAdUnitId,
    const std::optional<std::string>& secondaryAdUnitId) {
  const auto answer = ask("+compareAdUnitsAndSelectOptimal:secondaryAdUnitId:",
                          {optionalText(primaryAdUnitId), optionalText(secondaryAdUnitId)});
  if (!answer || !answer->is_string()) return std::nullopt;
  return answer->get<std::string>();
}

}  // namespace orvane
