/*
 * Each setter first records its call, then raises the scripted failure if one is set, and only
 * then writes to the state of the current process run. A setter that throws therefore leaves its
 * recorded call behind but changes no setting. The class has no fields of its own, so all
 * instances read and write the same run. Without a run the writes are dropped and the getters
 * answer defaults.
 */
#include "platform/vendors/max/ALSdkSettings.h"

#include <stdexcept>

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

namespace {

// Raises as the sandbox says, before anything changes.
void raiseIfFailing() {
  // Reading the failure does not clear it here, so later setters raise too for as long as it is
  // set.
  std::optional<std::string> failure = vendor().service()->settingsFailure;
  if (failure) throw std::runtime_error(*failure);
}

// Absent text becomes JSON null, so a recorded call keeps the key and a removal can be told from
// an empty string.
Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

const char* geographyName(ALConsentFlowUserGeography geography) {
  switch (geography) {
    case ALConsentFlowUserGeography::GDPR:
      return "GDPR";
    case ALConsentFlowUserGeography::Other:
      return "Other";
    // Shares the return below the switch, which also covers a value outside the enumerators.
    case ALConsentFlowUserGeography::Unknown:
      break;
  }
  return "Unknown";
}

}  // namespace

void ALSdkSettings::setExtraParameterForKey(const std::string& key,
                                            const std::optional<std::string>& value) {
  vendor().recorder().record("setExtraParameter", {{"key", key}, {"value", optionalText(value)}});
  raiseIfFailing();
  auto run = vendor().run();
  if (!run) return;
  // An empty string counts as a value and is stored; only an absent one removes the key.
  if (value) {
    run->extraParameters[key] = *value;
  } else {
    run->extraParameters.erase(key);
  }
}

Json ALSdkSettings::extraParameters() const {
  auto run = vendor().run();
  // Returned by value, so later changes do not show in it.
  return run ? run->extraParameters : Json::object();
}

ALTermsAndPrivacyPolicyFlowSettings ALSdkSettings::termsAndPrivacyPolicyFlowSettings() const {
  auto run = vendor().run();
  return run ? run->termsAndPrivacy : ALTermsAndPrivacyPolicyFlowSettings{};
}

void ALSdkSettings::setTermsAndPrivacyPolicyFlowEnabled(bool enabled) {
  // The arguments hold only the field being set; their key tells which consent-flow setter ran.
  vendor().recorder().record("setTermsAndPrivacyPolicyFlowSettings", {{"enabled", enabled}});
  raiseIfFailing();
  if (auto run = vendor().run()) run->termsAndPrivacy.enabled = enabled;
}

void ALSdkSettings::setPrivacyPolicyURL(const std::optional<std::string>& url) {
  vendor().recorder().record("setTermsAndPrivacyPolicyFlowSettings",
                             {{"privacyPolicyURL", optionalText(url)}});
  raiseIfFailing();
  if (auto run = vendor().run()) run->termsAndPrivacy.privacyPolicyURL = url;
}

void ALSdkSettings::setTermsOfServiceURL(const std::optional<std::string>& url) {
  vendor().recorder().record("setTermsAndPrivacyPolicyFlowSettings",
                             {{"termsOfServiceURL", optionalText(url)}});
  raiseIfFailing();
  if (auto run = vendor().run()) run->termsAndPrivacy.termsOfServiceURL = url;
}

void ALSdkSettings::setShowTermsAndPrivacyPolicyAlertInGDPR(bool show) {
  vendor().recorder().record("setTermsAndPrivacyPolicyFlowSettings",
                             {{"showTermsAndPrivacyPolicyAlertInGDPR", show}});
  raiseIfFailing();
  if (auto run = vendor().run()) run->termsAndPrivacy.showTermsAndPrivacyPolicyAlertInGDPR = show;
}

void ALSdkSettings::setDebugUserGeography(ALConsentFlowUserGeography geography) {
  vendor().recorder().record("setTermsAndPrivacyPolicyFlowSettings",
                             {{"debugUserGeography", geographyName(geography)}});
  raiseIfFailing();
  if (auto run = vendor().run()) run->termsAndPrivacy.debugUserGeography = geography;
}

}  // namespace orvane::platform::vendors::max
