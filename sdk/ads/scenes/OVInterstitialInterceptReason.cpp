/*
 * Builds the error for a blocked interstitial, with a generic text replacing a missing or empty
 * reason.
 */
#include "sdk/ads/scenes/OVInterstitialInterceptReason.h"

namespace orvane {

Error OVInterstitialInterceptError(const std::optional<OVInterstitialInterceptReason>& reason) {
  const std::string text = reason && !reason->empty() ? *reason : "scene_intercepted";
  return Error::withDescription("OVInterstitial", -4, text);
}

}  // namespace orvane
