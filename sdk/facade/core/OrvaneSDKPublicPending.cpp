// Operations whose full behaviour lands with their own areas. Each logs that it did nothing and
// answers the neutral value, so that callers build and run meanwhile. Remove an entry when its
// real definition lands.

#include <string>

#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

void notAvailable(const char* operation) {
  KVLogUtils::warning(KVLogTagAPI, "[OrvaneSDKPublic] %s: not available in this build", operation);
}

}  // namespace

// Ad operations by the active mediation service.
void OrvaneSDKPublic::showRewardedVideo(const std::string& /*placementId*/,
                                        const std::shared_ptr<platform::ui::ViewController>&,
                                        const std::string& /*scene*/) {
  notAvailable("showRewardedVideo:viewController:scene:");
}

// Interstitials and banners by scene.
void OrvaneSDKPublic::showInterstitialForScene(const std::string& /*scene*/) {
  notAvailable("showInterstitialForScene:");
}
void OrvaneSDKPublic::showBannerAd(const std::string& /*scene*/, OVBannerPosition /*position*/,
                                   bool /*enableShortScreenDetection*/) {
  notAvailable("showBannerAd:position:enableShortScreenDetection:");
}
void OrvaneSDKPublic::hideBannerForScene(const std::string& /*scene*/) {
  notAvailable("hideBannerForScene:");
}

// User scenes and the remove-ads switches.
void OrvaneSDKPublic::SetUserScene(const std::string& /*scene*/, int64_t /*level*/,
                                   const Json& /*properties*/) {
  notAvailable("SetUserScene:level:jsonStr:");
}
bool OrvaneSDKPublic::shouldTriggerInterstitialForScene(const std::string& /*scene*/,
                                                        int64_t /*level*/) {
  return false;
}
void OrvaneSDKPublic::setRemoveAd(int64_t /*type*/, bool /*isRemove*/) {
  notAvailable("setRemoveAd:isRemove:");
}
bool OrvaneSDKPublic::isRemoveAd(int64_t /*type*/) const { return false; }

}  // namespace orvane
