#include "sdk/ads/AdsClasses.h"

#include "sdk/ads/ironsource/IronSourceClasses.h"
#include "sdk/ads/max/MaxClasses.h"
#include "sdk/ads/scenes/OVSceneNameClasses.h"

namespace orvane::ads {

void registerClasses(platform::ClassRegistry& registry) {
  scenes::registerSceneNameClasses(registry);
  ironsource::registerIronSourceClasses(registry);
  max::registerMaxClasses(registry);
}

}  // namespace orvane::ads
