#include "sdk/ads/AdsClasses.h"

#include "sdk/ads/ironsource/IronSourceClasses.h"
#include "sdk/ads/ironsource/OVIronSourceFormatClasses.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/scenes/OVSceneNameClasses.h"

namespace orvane::ads {

void registerClasses(platform::ClassRegistry& registry) {
  scenes::registerSceneNameClasses(registry);
  ironsource::registerIronSourceClasses(registry);
  ironsource::registerFormatClasses(registry);
  // The interceptor's touch hook, once per process run.
  OVInterstitialSceneInterceptor::load();
}

}  // namespace orvane::ads
