#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/vendors/max/ALSdkConfiguration.h"
#include "platform/vendors/max/ALSdkSettings.h"
#include "platform/vendors/max/MaxScripts.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::vendors::max {

// The control side of the AppLovin MAX stand-in: how its operations end, and what reached it.
// What the service does is process-wide and kept across a simulated restart (it is the outside
// world); the SDK's settings and ad objects belong to the process run. reset() between tests.
// Safe from any thread, except the fire and finish calls (main thread).
//
// Calls recorded: "showCMPForExistingUser"; "setExtraParameter" ({"key", "value"}),
// "setTermsAndPrivacyPolicyFlowSettings" (the field set); "initialize" ({"sdkKey",
// "mediationProvider"}); "trackEvent" ({"name", "parameters"}); and the ad objects' "createAd",
// "setAdExtraParameter", "loadAd", "showAd".
class MaxSandbox {
 public:
  using Duration = std::chrono::nanoseconds;

  // Forgets every call; back to the defaults: the consent flow ends at once without an error, the
  // start answers at once with an unknown geography, settings never throw, every unit loads at
  // once (MaxLoadScript{}) and every show goes as MaxShowScript{}.
  static void reset();
  static CallRecorder& recorder();

  // How the consent flow for existing users ends: with this error (none: success), after this
  // long.
  static void setCMPError(std::optional<Error> error);
  static void setCMPDelay(Duration delay);

  // The start: its answer comes after `delay` (none: never) with this configuration.
  static void setInitializationDelay(std::optional<Duration> delay);
  static void setSdkConfiguration(ALSdkConfiguration configuration);
  static void setConsentFlowUserGeography(ALConsentFlowUserGeography geography);
  // The starts asked for in this process run, in order.
  static std::vector<ALSdkInitializationConfiguration> initializations();

  // Every settings setter throws std::runtime_error with this reason (none: never).
  static void failSettings(std::optional<std::string> reason);
  static Json extraParameters();
  static ALTermsAndPrivacyPolicyFlowSettings termsAndPrivacyPolicyFlowSettings();

  // The events the event service received, as {"name", "parameters"}, in order.
  static std::vector<Json> trackedEvents();

  // How loads and shows of one ad unit go from now on.
  static void setLoadScript(const std::string& adUnitIdentifier, MaxLoadScript script);
  static void setShowScript(const std::string& adUnitIdentifier, MaxShowScript script);

  // For the unit's latest ad object (rewarded: its one object), on the main thread: answers a load
  // that is waiting (with the unit's load script of now), or fires a callback of the ad on screen.
  // Each answers whether there was such an object.
  static bool finishPendingLoad(const std::string& adUnitIdentifier);
  static bool fireClick(const std::string& adUnitIdentifier);
  static bool fireReward(const std::string& adUnitIdentifier,
                         const MAReward& reward = {"coins", 1});
  static bool fireHide(const std::string& adUnitIdentifier);
  static bool firePaidRevenue(const std::string& adUnitIdentifier);
  // Whether the unit's latest ad object is on screen.
  static bool isShowing(const std::string& adUnitIdentifier);
};

}  // namespace orvane::platform::vendors::max
