#pragma once

#include <optional>
#include <string>

namespace orvane {

// What the facade hands on of the two interstitial managers, found by the class names
// "OVInterstitialManager" (IronSource) and "OrvaneMAXInterstitialManager" (MAX); the registered
// getters stand for their shared instances. The interstitial scene manager raises its scenes
// through it. Main queue.
struct OVInterstitialManagerByName {
  virtual ~OVInterstitialManagerByName() = default;

  // Shows the scene's interstitial through its pacing rules; outcomes go to the ad delegate.
  virtual void showInterAd(const std::optional<std::string>& scene) = 0;  // showInterAd:
};

}  // namespace orvane
