/*
 * Enters the MAX manager and the four format managers in the class registry under their class
 * names, so that callers can reach them without including their headers. Two kinds of entry are
 * made: registerClass maps selector strings to lambdas that take Json arguments and answer Json,
 * while registerInstance hands out an object behind a typed interface together with the selectors
 * it answers. A name can carry both kinds, and several interfaces as well. The operations that
 * merely trigger work answer a null Json, so a caller by name learns nothing from their result.
 */
#include "sdk/ads/max/MaxClasses.h"

#include "platform/base/Json.h"
#include "sdk/ads/max/OrvaneMAXBannerManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"
#include "sdk/ads/max/OrvaneMAXStartSlice.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::ads::max {

namespace {

// Gives null for a position the caller left out, so a call by name with too few arguments does not
// read past the end of the vector. With one argument, index 1 yields null.
Json argument(const std::vector<Json>& args, size_t index) {
  return index < args.size() ? args[index] : Json(nullptr);
}

}  // namespace

void registerMaxClasses(platform::ClassRegistry& registry) {
  // The start-up and tracking operations by selector. The same name is registered again below as a
  // typed instance, whose lambda makes a new OrvaneMAXStartSlice each time it runs instead of
  // handing out the shared manager.
  registry.registerClass(
      "OrvaneMAXManager",
      {
          // The instance is the class's own; by name it is only known to exist.
          {"+sharedMAXManager",
           [](const std::vector<Json>&) { return Json(OrvaneMAXManager::shared() != nullptr); }},
          {"-initMAX",
           [](const std::vector<Json>&) {
             OrvaneMAXManager::sharedMAXManager().initMAX();
             return Json(nullptr);
           }},
          // By name no completion can be handed over.
          {"-initMAXWithCompletion:",
           [](const std::vector<Json>&) {
             OrvaneMAXManager::sharedMAXManager().initMAXWithCompletion(nullptr);
             return Json(nullptr);
           }},
          {"+trackAppLovinEvent:parameters:",
           [](const std::vector<Json>& args) {
             // With a missing parameters argument the event still goes out, carrying null in its
             // place.
             OrvaneMAXManager::trackAppLovinEvent(argument(args, 0), argument(args, 1));
             return Json(nullptr);
           }},
      });

  // The facade's mediation start-up.
  registry.registerInstance<OrvaneMAXManagerByName>(
      "OrvaneMAXManager", [] { return std::make_shared<OrvaneMAXStartSlice>(); },
      {"-setTermsAndPrivacyPolicyFlowSettings:", "-initMAX", "-initMAXWithCompletion:"});

  // The manager comes from a lambda calling sharedUnlessTearingDown(), not from a pointer captured
  // here, so nothing in this entry holds on to the manager.
  registry.registerInstance<OVAdDelegateReceiverByName>(
      "OrvaneMAXRewardedVideoManager",
      [] { return OrvaneMAXRewardedVideoManager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
  registry.registerClass(
      "OrvaneMAXRewardedVideoManager",
      {{"-setRewardedVideoDelegate", [](const std::vector<Json>&) {
          OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager().setRewardedVideoDelegate();
          return Json(nullptr);
        }}});

  registry.registerInstance<OVAdDelegateReceiverByName>(
      "OrvaneMAXInterstitialManager",
      [] { return OrvaneMAXInterstitialManager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
  // The scene manager's show target, handed over by the facade's set-up.
  registry.registerInstance<OVInterstitialShowTarget>(
      "OrvaneMAXInterstitialManager",
      [] { return OrvaneMAXInterstitialManager::sharedUnlessTearingDown(); }, {"-showInterAd:"});
  // Set-up by selector goes to the same shared manager as the two typed entries above, so the name
  // stands for one object whichever way it is reached.
  registry.registerClass(
      "OrvaneMAXInterstitialManager",
      {{"-setInterstitialDelegate", [](const std::vector<Json>&) {
          OrvaneMAXInterstitialManager::sharedInterstitialManager().setInterstitialDelegate();
          return Json(nullptr);
        }}});

  registry.registerInstance<OVAdDelegateReceiverByName>(
      "OrvaneMAXBannerManager", [] { return OrvaneMAXBannerManager::sharedUnlessTearingDown(); },
      {"-setDelegate:"});
  // The banner scene router's target.
  registry.registerInstance<OrvaneMAXBannerManagerByName>(
      "OrvaneMAXBannerManager", [] { return OrvaneMAXBannerManager::sharedUnlessTearingDown(); },
      {"-showBannerAd:position:enableShortScreenDetection:", "-hideBannerForScene:",
       "-isBannerReadyForScene:", "-preloadBannerForScene:", "-destroyBannerForScene:"});
  // The selector string has no colon because the operation takes no argument; whatever the caller
  // passes is ignored.
  registry.registerClass("OrvaneMAXBannerManager",
                         {{"-setBannerDelegate", [](const std::vector<Json>&) {
                             OrvaneMAXBannerManager::sharedBannerManager().setBannerDelegate();
                             return Json(nullptr);
                           }}});

  registry.registerInstance<OVAdDelegateReceiverByName>(
      "OrvaneMAXNativeADManager",
      [] { return OrvaneMAXNativeADManager::sharedUnlessTearingDown(); }, {"-setDelegate:"});
  registry.registerClass("OrvaneMAXNativeADManager",
                         {{"-initWithNativead", [](const std::vector<Json>&) {
                             OrvaneMAXNativeADManager::sharedNativeADManager().initWithNativead();
                             return Json(nullptr);
                           }}});
}

}  // namespace orvane::ads::max
