/*
 * Makes the banner manager callable by class and selector name. The registered functions look the
 * shared manager up when they are called, not at registration, so registering creates no manager
 * and none is touched once the process is tearing down. Plain operations take JSON arguments
 * through string selectors, while those with typed arguments are reached by asking the registry
 * for an instance of one of two interfaces.
 */
#include "sdk/ads/ironsource/OVBannerManagerClasses.h"

#include <memory>
#include <vector>

#include "sdk/ads/ironsource/OVBannerManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::ads::ironsource {

namespace {

using Manager = OVBannerManager;

// Runs `call` on the manager unless the process is going down; its answer, else null.
template <class Call>
platform::ClassRegistry::Method onManager(Call call) {
  return [call](const std::vector<Json>& args) -> Json {
    if (auto manager = Manager::sharedUnlessTearingDown()) return call(*manager, args);
    return nullptr;
  };
}

// Wraps an operation without a result: the arguments are ignored and the answer is null whether it
// ran or was skipped at teardown, so a caller cannot tell the two apart.
template <class Call>
platform::ClassRegistry::Method doing(Call call) {
  return onManager([call](Manager& m, const std::vector<Json>&) -> Json {
    call(m);
    return nullptr;
  });
}

}  // namespace

void registerBannerClasses(platform::ClassRegistry& registry) {
  registry.registerClass(
      Manager::kClassName,
      {{"+shareBannerManager",
        [](const std::vector<Json>&) {
          return Json(Manager::sharedUnlessTearingDown() != nullptr);
        }},
       {"-setBannerDelegate", doing([](Manager& m) { m.setBannerDelegate(); })},
       {"-showBanner", doing([](Manager& m) { m.showBanner(); })},
       {"-hideBanner", doing([](Manager& m) { m.hideBanner(); })},
       {"-isLoadBanner",
        onManager([](Manager& m, const std::vector<Json>&) { return Json(m.isLoadBanner()); })},
       {"-destroyBanner", doing([](Manager& m) { m.destroyBanner(); })},
       {"-resumeBanner", doing([](Manager& m) { m.resumeBanner(); })},
       {"-closeBanner", doing([](Manager& m) { m.closeBanner(); })},
       {"-preloadBannerOnly", doing([](Manager& m) { m.preloadBannerOnly(); })},
       {"-reLoad", doing([](Manager& m) { m.reLoad(); })},
       {"-setBannerDirectionWithTop:",
        onManager([](Manager& m, const std::vector<Json>& args) -> Json {
          // A missing or non-boolean first argument counts as false, which means the bottom; a
          // number 1 is not taken for true.
          m.setBannerDirectionWithTop(!args.empty() && args[0].is_boolean() && args[0].get<bool>());
          return nullptr;
        })}});
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
  registry.registerInstance<OVBannerManagerByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); },
      {"-showBannerAd:position:enableShortScreenDetection:", "-hideBannerForScene:",
       "-isBannerReadyForScene:", "-preloadBannerForScene:", "-destroyBannerForScene:"});
}

}  // namespace orvane::ads::ironsource
