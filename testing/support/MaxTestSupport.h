#pragma once

// Shared pieces of the MAX side's tests: the bundle's ad configuration and by-name stand-ins of
// the classes the MAX start-up wakes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/RespondsTo.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/support/ByNameFakes.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane::test {

// The ad area's classes by name, over the UI model's (the interstitial touch hook needs them).
inline void registerAdClasses() {
  platform::ui::registerClasses(platform::ClassRegistry::shared());
  ads::registerClasses(platform::ClassRegistry::shared());
}

// One ad-unit entry of the configuration.
inline Json adUnit(const std::string& type, const std::string& primary,
                   const std::optional<std::string>& secondary = std::nullopt) {
  Json entry = {{"ad_type", type}, {"primaryad_unitID", primary}, {"is_low", false}};
  if (secondary) entry["secondad_unitID"] = *secondary;
  return entry;
}

// Writes a configuration document with this "ad_config" into `folder`, makes it the main bundle
// and loads it.
inline void loadAdConfig(const std::filesystem::path& folder, const Json& adConfig) {
  writeBundleConfig(folder, {{"sdk_version", "1.0.0"}, {"ad_config", adConfig}});
  OVConfigReader::sharedInstance().loadConfig();
}

// A class registered under `name` whose instance method `selector` notes "<name>" in a shared
// list each time it is called.
inline void installStartSignalRecorder(const std::string& name, const std::string& selector,
                                       const std::shared_ptr<std::vector<std::string>>& calls) {
  platform::ClassRegistry::shared().registerClass(
      name, {{selector, [name, calls](const std::vector<Json>&) {
                calls->push_back(name);
                return Json(nullptr);
              }}});
}

// The application's ad delegate as the MAX managers see it: every rewarded and interstitial
// callback noted as "<callback> <scene or ad id>", with its error and whether the sender was the
// manager.
class MaxAdDelegateRecorder : public OVAdDelegate {
 public:
  struct Call {
    std::string name;
    std::string subject;  // the scene, else the ad id
    std::string adId;
    std::optional<Error> error;
    bool withSender = false;
    bool rewarded = false;
  };

  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{
        "ovAdManager:didLoadAd:adType:",
        "ovAdManager:didFailToLoadAd:adType:error:",
        "ovAdManager:didClickAd:adType:",
        "ovAdManager:didShowAd:adType:",
        "ovAdManager:didShowRewardedVideoForScene:adId:",
        "ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:",
        "ovAdManager:didFailToShowRewardedVideoForScene:error:",
        "ovAdManager:didLoadInterstitialForScene:adId:",
        "ovAdManager:didFailToLoadInterstitialForScene:error:",
        "ovAdManager:didShowInterstitialForScene:adId:",
        "ovAdManager:didFailToShowInterstitialForScene:error:",
        "ovAdManager:didClickInterstitialForScene:adId:",
        "ovAdManager:didCloseInterstitialForScene:adId:"};
    return answers(selector);
  }

  void didLoadAd(Sender s, const std::string& adId, const std::string& type) override {
    note({"didLoadAd", adId, adId, {}, s != nullptr, type == "rewarded_video"});
  }
  void didFailToLoadAd(Sender s, const std::string& adId, const std::string&,
                       const Error& error) override {
    note({"didFailToLoadAd", adId, adId, error, s != nullptr});
  }
  void didShowAd(Sender s, const std::string& adId, const std::string&) override {
    note({"didShowAd", adId, adId, {}, s != nullptr});
  }
  void didClickAd(Sender s, const std::string& adId, const std::string&) override {
    note({"didClickAd", adId, adId, {}, s != nullptr});
  }
  void didShowRewardedVideoForScene(Sender s, const std::string& scene,
                                    const std::string& adId) override {
    note({"didShowRewardedVideo", scene, adId, {}, s != nullptr});
  }
  void didCloseRewardedVideoForScene(Sender s, const std::string& scene, const std::string& adId,
                                     bool rewarded) override {
    note({"didCloseRewardedVideo", scene, adId, {}, s != nullptr, rewarded});
  }
  void didFailToShowRewardedVideoForScene(Sender s, const std::string& scene,
                                          const Error& error) override {
    note({"didFailToShowRewardedVideo", scene, "", error, s != nullptr});
  }
  void didLoadInterstitialForScene(Sender s, const std::string& scene,
                                   const std::string& adId) override {
    note({"didLoadInterstitial", scene, adId, {}, s != nullptr});
  }
  void didFailToLoadInterstitialForScene(Sender s, const std::string& scene,
                                         const Error& error) override {
    note({"didFailToLoadInterstitial", scene, "", error, s != nullptr});
  }
  void didShowInterstitialForScene(Sender s, const std::string& scene,
                                   const std::string& adId) override {
    note({"didShowInterstitial", scene, adId, {}, s != nullptr});
  }
  void didFailToShowInterstitialForScene(Sender s, const std::string& scene,
                                         const Error& error) override {
    note({"didFailToShowInterstitial", scene, "", error, s != nullptr});
  }
  void didClickInterstitialForScene(Sender s, const std::string& scene,
                                    const std::string& adId) override {
    note({"didClickInterstitial", scene, adId, {}, s != nullptr});
  }
  void didCloseInterstitialForScene(Sender s, const std::string& scene,
                                    const std::string& adId) override {
    note({"didCloseInterstitial", scene, adId, {}, s != nullptr});
  }

  // "<name> <subject>" of every call, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& call : calls) out.push_back(call.name + " " + call.subject);
    return out;
  }
  std::vector<Call> named(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& call : calls) {
      if (call.name == name) out.push_back(call);
    }
    return out;
  }

  std::vector<Call> calls;

 private:
  void note(Call call) { calls.push_back(std::move(call)); }
};

// The properties of the ThinkingData events of that name, in order.
inline std::vector<Json> thinkingEvents(std::string_view name) {
  std::vector<Json> events;
  for (const auto& call :
       platform::vendors::thinkingdata::ThinkingDataSandbox::recorder().callsNamed("track")) {
    if (call.arguments["eventName"] == name) events.push_back(call.arguments["properties"]);
  }
  return events;
}

// How many loads MAX was asked for on the unit.
inline size_t maxLoads(const std::string& unit) {
  size_t count = 0;
  for (const auto& call : platform::vendors::max::MaxSandbox::recorder().callsNamed("loadAd")) {
    if (call.arguments["adUnitIdentifier"] == unit) ++count;
  }
  return count;
}

// The units MAX was asked to show, in order.
inline std::vector<std::string> maxShows() {
  std::vector<std::string> units;
  for (const auto& call : platform::vendors::max::MaxSandbox::recorder().callsNamed("showAd")) {
    units.push_back(call.arguments["adUnitIdentifier"].get<std::string>());
  }
  return units;
}

// Makes the commercial policy refuse rewarded shows of these units: they serve Facebook demand,
// the Facebook switch is on and today's Facebook shows are past a threshold of 0. The same state
// makes it suggest a switch at a paid impression.
inline void refuseRewardedShows(const std::vector<std::string>& units) {
  OVCommercialManager& policy = OVCommercialManager::sharedInstance();
  policy.setFbControlConfig("1;0;0");
  if (policy.todayFacebookShowCount() == 0) policy.recordFacebookAdShow();
  for (const std::string& unit : units) policy.recordAdNetworkInfo("Meta", unit);
}

}  // namespace orvane::test
