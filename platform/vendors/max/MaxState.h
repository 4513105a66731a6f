#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/max/ALSdkConfiguration.h"
#include "platform/vendors/max/ALSdkSettings.h"
#include "platform/vendors/max/MaxScripts.h"
#include "platform/vendors/sandbox/VendorSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::max {
class MaxFullscreenAd;
class MARewardedAd;
class MAAdView;
}  // namespace orvane::platform::vendors::max

namespace orvane::platform::vendors::max::detail {

// The service's side: how its operations end.
struct MaxService {
  std::optional<Error> cmpError;
  dispatch::Duration cmpDelay{0};
  // The start answers after this long on the main queue; none: never.
  std::optional<dispatch::Duration> initializationDelay = dispatch::Duration::zero();
  ALSdkConfiguration sdkConfiguration;
  // Settings setters throw std::runtime_error with this reason.
  std::optional<std::string> settingsFailure;
  std::map<std::string, MaxLoadScript> loadScripts;  // by ad unit
  std::map<std::string, MaxShowScript> showScripts;  // by ad unit
};

// This process run's SDK: its settings, its start and its ad objects.
struct MaxRun {
  Json extraParameters = Json::object();
  ALTermsAndPrivacyPolicyFlowSettings termsAndPrivacy;
  std::vector<ALSdkInitializationConfiguration> initializations;
  bool initialized = false;
  std::map<std::string, std::shared_ptr<MARewardedAd>> rewardedAds;  // one per unit
  std::map<std::string, std::weak_ptr<MaxFullscreenAd>> latestAds;   // by unit, any format
  std::map<std::string, std::weak_ptr<MAAdView>> latestAdViews;      // by unit
};

using MaxVendor = VendorSandbox<MaxService, MaxRun>;

inline MaxVendor& vendor() { return MaxVendor::instance(); }

inline MaxLoadScript loadScriptFor(const std::string& adUnitIdentifier) {
  auto service = vendor().service();
  auto found = service->loadScripts.find(adUnitIdentifier);
  return found == service->loadScripts.end() ? MaxLoadScript{} : found->second;
}

inline MaxShowScript showScriptFor(const std::string& adUnitIdentifier) {
  auto service = vendor().service();
  auto found = service->showScripts.find(adUnitIdentifier);
  return found == service->showScripts.end() ? MaxShowScript{} : found->second;
}

}  // namespace orvane::platform::vendors::max::detail
