#include "sdk/ads/AdsClasses.h"

#include "sdk/ads/scenes/OVSceneNameClasses.h"

namespace orvane::ads {

void registerClasses(platform::ClassRegistry& registry) {
  scenes::registerSceneNameClasses(registry);
}

}  // namespace orvane::ads
