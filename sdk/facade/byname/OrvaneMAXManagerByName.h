#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// Where the MAX SDK places the player for its consent flow, in the SDK's numbering.
using OVMAXConsentFlowUserGeography = int64_t;
enum : int64_t {
  OVMAXConsentFlowUserGeographyUnknown = 0,
  OVMAXConsentFlowUserGeographyGDPR = 1,
  OVMAXConsentFlowUserGeographyOther = 2,
};

// The MAX SDK settings' terms-and-privacy-policy flow, as the facade takes it from the
// information list's "ConsentFlowInfo". An absent URL leaves the SDK's value as it is.
struct OVMAXTermsAndPrivacyPolicyFlowSettings {
  bool enabled = false;                          // "ConsentFlowEnabled"
  std::optional<std::string> privacyPolicyURL;   // "ConsentFlowPrivacyPolicy"
  std::optional<std::string> termsOfServiceURL;  // "ConsentFlowTermsOfService"
  // "ConsentFlowShowTermsAndPrivacyPolicyAlertInGDPR"
  bool showTermsAndPrivacyPolicyAlertInGDPR = false;

  bool operator==(const OVMAXTermsAndPrivacyPolicyFlowSettings&) const = default;
};

// What the facade's mediation start-up calls of the ads area's MAX start-up, found by the class
// name "OrvaneMAXManager"; the registered getter stands for its `sharedMAXManager`. A missing
// class means MAX is not part of this build: the start is logged and skipped. Called on the
// main queue.
struct OrvaneMAXManagerByName {
  // The started SDK's consent-flow user geography (its configuration's
  // consentFlowUserGeography).
  using InitCompletion = std::function<void(OVMAXConsentFlowUserGeography geography)>;

  virtual ~OrvaneMAXManagerByName() = default;

  // Hands the settings to the MAX SDK's settings before its start.
  virtual void setTermsAndPrivacyPolicyFlowSettings(
      const OVMAXTermsAndPrivacyPolicyFlowSettings& settings) = 0;
  // Starts MAX.
  virtual void initMAX() = 0;
  // Starts MAX; the completion, once the SDK has started, on the main queue. It may never come.
  virtual void initMAXWithCompletion(InitCompletion completion) = 0;  // initMAXWithCompletion:
};

}  // namespace orvane
