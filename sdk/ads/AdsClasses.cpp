#include "sdk/ads/AdsClasses.h"

#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/scenes/OVSceneNameClasses.h"

namespace orvane::ads {

void registerClasses(platform::ClassRegistry& registry) {
  scenes::registerSceneNameClasses(registry);
  // The interceptor's touch hook, once per process run (the original installs it at class load).
  OVInterstitialSceneInterceptor::load();
}

}  // namespace orvane::ads
