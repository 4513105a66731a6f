#pragma once

#include <memory>

#include "sdk/facade/byname/OVInterstitialManagerByName.h"

namespace orvane {

// What the facade's mediation start-up calls of the ads area's interstitial scene manager, found
// by the class name "OVInterstitialSceneManager"; the registered getter stands for its
// `sharedManager`. A missing class means no scene manager: the wiring is logged and skipped.
// Main queue.
struct OVInterstitialSceneManagerByName {
  virtual ~OVInterstitialSceneManagerByName() = default;

  // The manager each scene is raised through; none clears it. Kept without owning it.
  virtual void setIronSourceManager(
      std::shared_ptr<OVInterstitialManagerByName> manager) = 0;  // setIronSourceManager:
  virtual void setMaxManager(
      std::shared_ptr<OVInterstitialManagerByName> manager) = 0;  // setMaxManager:
  virtual void startSceneManagement() = 0;
};

}  // namespace orvane
