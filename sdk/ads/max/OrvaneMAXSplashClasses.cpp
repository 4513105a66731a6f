/*
 * Makes the splash manager callable by class name and selector through the class registry. Each
 * call looks up the shared manager anew, and a second registration offers the same object as the
 * receiver of the facade's delegate.
 */
#include "sdk/ads/max/OrvaneMAXSplashClasses.h"

#include <memory>
#include <vector>

#include "sdk/ads/max/OrvaneMAXSplashManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::ads::max {

namespace {

using Manager = OrvaneMAXSplashManager;

template <class Call>
platform::ClassRegistry::Method onManager(Call call) {
  return [call](const std::vector<Json>& args) -> Json {
    // During teardown there is no manager: the call is skipped and the answer is null, so even
    // -isSplashAdReady gives null then, not false.
    if (auto manager = Manager::sharedUnlessTearingDown()) return call(*manager, args);
    return nullptr;
  };
}

}  // namespace

void registerSplashClasses(platform::ClassRegistry& registry) {
  registry.registerClass(
      Manager::kClassName,
      {{"+sharedSplashManager",
        [](const std::vector<Json>&) {
          // Tells whether the manager is available; the object itself cannot be passed back as
          // Json.
          return Json(Manager::sharedUnlessTearingDown() != nullptr);
        }},
       {"-initSplashDelegate", onManager([](Manager& m, const std::vector<Json>&) -> Json {
          m.initSplashDelegate();
          return nullptr;
        })},
       {"-showSplash", onManager([](Manager& m, const std::vector<Json>&) -> Json {
          m.showSplash();
          return nullptr;
        })},
       {"-loadSplash", onManager([](Manager& m, const std::vector<Json>&) -> Json {
          m.loadSplash();
          return nullptr;
        })},
       {"-isSplashAdReady",
        onManager([](Manager& m, const std::vector<Json>&) { return Json(m.isSplashAdReady()); })},
       // A flag that is not a boolean leaves the switch as it is.
       {"-setSplashAdDisable:", onManager([](Manager& m, const std::vector<Json>& args) -> Json {
          if (!args.empty() && args[0].is_boolean()) m.setSplashAdDisable(args[0].get<bool>());
          return nullptr;
        })}});
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
}

}  // namespace orvane::ads::max
