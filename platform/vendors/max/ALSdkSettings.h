#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/vendors/max/ALSdkConfiguration.h"

namespace orvane::platform::vendors::max {

// The terms-and-privacy-policy (consent flow) fields of the SDK's settings.
struct ALTermsAndPrivacyPolicyFlowSettings {
  bool enabled = false;
  std::optional<std::string> privacyPolicyURL;
  std::optional<std::string> termsOfServiceURL;
  ALConsentFlowUserGeography debugUserGeography = ALConsentFlowUserGeography::Unknown;
  bool showTermsAndPrivacyPolicyAlertInGDPR = false;
};

// The shared SDK's settings (ALSdkSettings): extra parameters and the consent-flow fields, kept
// for the process run and recorded by MaxSandbox. A setter can be made to throw
// (MaxSandbox::failSettings), as the real SDK may raise. Safe from any thread.
class ALSdkSettings {
 public:
  // An absent value removes the parameter. setExtraParameterForKey:value:
  void setExtraParameterForKey(const std::string& key, const std::optional<std::string>& value);
  // The parameters set so far (a dictionary of strings).
  Json extraParameters() const;

  // The consent-flow fields; each setter is recorded as "setTermsAndPrivacyPolicyFlowSettings".
  ALTermsAndPrivacyPolicyFlowSettings termsAndPrivacyPolicyFlowSettings() const;
  void setTermsAndPrivacyPolicyFlowEnabled(bool enabled);
  void setPrivacyPolicyURL(const std::optional<std::string>& url);
  void setTermsOfServiceURL(const std::optional<std::string>& url);
  void setDebugUserGeography(ALConsentFlowUserGeography geography);
  void setShowTermsAndPrivacyPolicyAlertInGDPR(bool show);
};

}  // namespace orvane::platform::vendors::max
