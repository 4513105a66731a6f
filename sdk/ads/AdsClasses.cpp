#include "sdk/ads/AdsClasses.h"

#include "sdk/ads/ironsource/IronSourceClasses.h"
#include "sdk/ads/ironsource/OVBannerManagerClasses.h"
#include "sdk/ads/ironsource/OVIronSourceFormatClasses.h"
#include "sdk/ads/max/MaxClasses.h"
#include "sdk/ads/max/OrvaneMAXSplashClasses.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"
#include "sdk/ads/scenes/OVSceneNameClasses.h"

namespace orvane::ads {

void registerClasses(platform::ClassRegistry& registry) {
  scenes::registerSceneNameClasses(registry);
  ironsource::registerIronSourceClasses(registry);
  ironsource::registerFormatClasses(registry);
  ironsource::registerBannerClasses(registry);
  max::registerMaxClasses(registry);
  max::registerSplashClasses(registry);
  // The facade's mediation start-up hands the scene manager its targets and starts it.
  registry.registerInstance<OVInterstitialSceneManagerByName>(
      "OVInterstitialSceneManager",
      [] { return OVInterstitialSceneManager::sharedUnlessTearingDown(); },
      {"-setIronSourceManager:", "-setMaxManager:", "-startSceneManagement"});
  // The interceptor's touch hook, once per process run.
  OVInterstitialSceneInterceptor::load();
}

}  // namespace orvane::ads
