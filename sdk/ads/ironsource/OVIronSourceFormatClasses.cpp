/*
 * Binds class and selector names to the shared format managers, so callers can reach them without
 * including their headers. Plain selectors go through onManager, while the delegate and
 * show-target interfaces are registered as typed instances under the same class name. The manager
 * is looked up when a call is made, not at registration, and nothing is kept here.
 */
#include "sdk/ads/ironsource/OVIronSourceFormatClasses.h"

#include <memory>
#include <vector>

#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/ironsource/OVNativeAdManager.h"
#include "sdk/ads/ironsource/OVRewardedVideoManager.h"
#include "sdk/ads/scenes/OVInterstitialShowTarget.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::ads::ironsource {

namespace {

using platform::ClassRegistry;

// Runs `call` on the manager unless the process is going down.
template <class Manager, class Call>
ClassRegistry::Method onManager(Call call) {
  // Arguments are ignored and the answer is null whether or not the manager was there, so the
  // result does not tell a caller that the call was skipped.
  return [call](const std::vector<Json>&) -> Json {
    if (auto manager = Manager::sharedUnlessTearingDown()) call(*manager);
    return nullptr;
  };
}

void registerRewarded(ClassRegistry& registry) {
  using Manager = OVRewardedVideoManager;
  // The getter's lambda is empty because onManager has already asked for the shared manager by
  // then; that lookup is all the selector does.
  registry.registerClass(Manager::kClassName,
                         {{"+shareRewardedVideoManager", onManager<Manager>([](Manager&) {})},
                          {"-irDelegate", onManager<Manager>([](Manager& m) { m.irDelegate(); })},
                          {"-switchToSecondaryAdIfNeeded", onManager<Manager>([](Manager& m) {
                             m.switchToSecondaryAdIfNeeded();
                           })}});
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
}

void registerInterstitial(ClassRegistry& registry) {
  using Manager = OVInterstitialManager;
  registry.registerClass(
      Manager::kClassName,
      {{"+shareInterstitialManager", onManager<Manager>([](Manager&) {})},
       {"-interstitialDelegate", onManager<Manager>([](Manager& m) { m.interstitialDelegate(); })},
       {"-cancelPendingShow", onManager<Manager>([](Manager& m) { m.cancelPendingShow(); })}});
  // Two instances share this class name and are told apart by the interface type asked for. The
  // list at the end names the selector that each one answers.
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
  // The scene manager's show target, handed over by the facade's set-up.
  registry.registerInstance<OVInterstitialShowTarget>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-showInterAd:"});
}

void registerNative(ClassRegistry& registry) {
  using Manager = OVNativeAdManager;
  registry.registerClass(
      Manager::kClassName,
      {{"+sharedInstance", onManager<Manager>([](Manager&) {})},
       {"-initWithNativead", onManager<Manager>([](Manager& m) { m.initWithNativead(); })}});
  registry.registerInstance<OVAdDelegateReceiverByName>(
      Manager::kClassName, [] { return Manager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
}

}  // namespace

void registerFormatClasses(ClassRegistry& registry) {
  registerRewarded(registry);
  registerInterstitial(registry);
  registerNative(registry);
}

}  // namespace orvane::ads::ironsource
