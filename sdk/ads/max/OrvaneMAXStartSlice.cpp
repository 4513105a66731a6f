/*
 * Passes the facade's consent-flow settings to the MAX SDK's shared settings object and both start
 * calls to OrvaneMAXManager. Applying settings and starting are separate calls with no state held
 * between them, so an exception from a setter is caught here and a later start still runs. On the
 * way back, the SDK's geography value is translated into the facade's own enum before the caller's
 * completion hears it.
 */
#include "sdk/ads/max/OrvaneMAXStartSlice.h"

#include <exception>
#include <utility>

#include "platform/vendors/max/ALSdk.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::max::ALConsentFlowUserGeography;
using platform::vendors::max::ALSdk;
using platform::vendors::max::ALSdkConfiguration;

constexpr KVLogTag kTag = KVLogTagSDKInit;

OVMAXConsentFlowUserGeography geographyOf(const ALSdkConfiguration& configuration) {
  switch (configuration.consentFlowUserGeography) {
    case ALConsentFlowUserGeography::GDPR:
      return OVMAXConsentFlowUserGeographyGDPR;
    case ALConsentFlowUserGeography::Other:
      return OVMAXConsentFlowUserGeographyOther;
    case ALConsentFlowUserGeography::Unknown:
      break;
  }
  // Unknown breaks out to this line, as would a value outside the listed enumerators, so every
  // path returns something. Without a default label, the compiler can warn when the SDK's enum
  // gains a case.
  return OVMAXConsentFlowUserGeographyUnknown;
}

}  // namespace

void OrvaneMAXStartSlice::setTermsAndPrivacyPolicyFlowSettings(
    const OVMAXTermsAndPrivacyPolicyFlowSettings& settings) {
  auto& sdkSettings = ALSdk::shared().settings();
  try {
    // The setters share one try block: the first to throw skips the ones after it, while those
    // already applied stay applied.
    sdkSettings.setTermsAndPrivacyPolicyFlowEnabled(settings.enabled);
    // An absent URL leaves the SDK's value as it is.
    if (settings.privacyPolicyURL) sdkSettings.setPrivacyPolicyURL(settings.privacyPolicyURL);
    if (settings.termsOfServiceURL) sdkSettings.setTermsOfServiceURL(settings.termsOfServiceURL);
    sdkSettings.setShowTermsAndPrivacyPolicyAlertInGDPR(
        settings.showTermsAndPrivacyPolicyAlertInGDPR);
  } catch (const std::exception& exception) {
    KVLogUtils::error(kTag, "🚀 [MAX Manager] 设置隐私流程异常: %@", std::string(exception.what()));
  } catch (...) {
    KVLogUtils::error(kTag, "🚀 [MAX Manager] 设置隐私流程异常: %@", std::string("unknown"));
  }
}

void OrvaneMAXStartSlice::initMAX() { OrvaneMAXManager::sharedMAXManager().initMAX(); }

void OrvaneMAXStartSlice::initMAXWithCompletion(InitCompletion completion) {
  OrvaneMAXManager::sharedMAXManager().initMAXWithCompletion(
      [completion = std::move(completion)](const ALSdkConfiguration& configuration) {
        // An empty completion is allowed; the start still runs and the geography is dropped.
        if (completion) completion(geographyOf(configuration));
      });
}

}  // namespace orvane
