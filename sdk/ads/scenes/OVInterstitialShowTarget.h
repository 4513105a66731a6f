#pragma once

#include <optional>
#include <string>

namespace orvane {

// What the interstitial scene manager asks of an interstitial manager (the IronSource one or the
// MAX one): show the scene, through all its pacing rules.
struct OVInterstitialShowTarget {
  virtual ~OVInterstitialShowTarget() = default;
  virtual void showInterAd(const std::optional<std::string>& scene) = 0;  // showInterAd:
};

}  // namespace orvane
