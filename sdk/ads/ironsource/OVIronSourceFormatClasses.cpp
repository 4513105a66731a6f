#include "sdk/ads/ironsource/OVIronSourceFormatClasses.h"

#include <memory>
#include <vector>

#include "sdk/ads/ironsource/OVRewardedVideoManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::ads::ironsource {

namespace {

using platform::ClassRegistry;

// Runs `call` on the manager unless the process is going down.
template <class Manager, class Call>
ClassRegistry::Method onManager(Call call) {
  return [call](const std::vector<Json>&) -> Json {
    if (auto manager = Manager::sharedUnlessTearingDown()) call(*manager);
    return nullptr;
  };
}

void registerRewarded(ClassRegistry& registry) {
  using Manager = OVRewardedVideoManager;
  registry.registerClass(Manager::kClassName,
                         {{"+shareRewardedVideoManager", onManager<Manager>([](Manager&) {})},
                          {"-irDelegate", onManager<Manager>([](Manager& m) { m.irDelegate(); })},
                          {"-switchToSecondaryAdIfNeeded", onManager<Manager>([](Manager& m) {
                             m.switchToSecondaryAdIfNeeded();
                           })}});
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
}

}  // namespace

void registerFormatClasses(ClassRegistry& registry) { registerRewarded(registry); }

}  // namespace orvane::ads::ironsource
