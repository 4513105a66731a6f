/*
 * Turns the ad callbacks an application would receive into short text lines, and gives tests a
 * launched application to receive them in. The fixture's SetUp() puts a root controller into a key
 * window, and configure() then loads ad units together with the ThinkingData settings. Callbacks
 * collect in the delegate until take() empties it, while reported events are read back from the
 * ThinkingData sandbox. relaunch() starts a new run with a fresh delegate, root and window, so
 * pointers a test took from the fixture earlier no longer match its fields.
 */
#pragma once

// Shared pieces of the IronSource format managers' tests: the application's ad delegate that
// records every rewarded and interstitial callback, a configuration with ThinkingData and ad
// units, the LevelPlay sandbox's scripts and the events that reached ThinkingData.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/base/RespondsTo.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/Window.h"
#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "testing/FakeSlice.h"
#include "testing/support/ByNameFakes.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane::test {

// The application's delegate: every rewarded and interstitial callback as one line
// "<callback> <scene> <ad id or error code>", the errors and senders kept beside them.
class RecordingAdDelegate : public OVAdDelegate {
 public:
  // The error is set by the three failure callbacks and stays empty for the others.
  struct Call {
    std::string line;
    Sender sender = nullptr;
    std::optional<Error> error;
  };

  bool respondsToSelector(std::string_view selector) const override {
    // The ten selectors match the ten overrides below. An override added without its selector here
    // would be denied to callers that ask before they call.
    static const platform::RespondsTo implemented{
        "ovAdManager:didLoadAd:adType:",
        "ovAdManager:didShowRewardedVideoForScene:adId:",
        "ovAdManager:didFailToShowRewardedVideoForScene:error:",
        "ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:",
        "ovAdManager:didLoadInterstitialForScene:adId:",
        "ovAdManager:didFailToLoadInterstitialForScene:error:",
        "ovAdManager:didShowInterstitialForScene:adId:",
        "ovAdManager:didFailToShowInterstitialForScene:error:",
        "ovAdManager:didClickInterstitialForScene:adId:",
        "ovAdManager:didCloseInterstitialForScene:adId:"};
    return implemented(selector);
  }

  void didLoadAd(Sender sender, const std::string& adId, const std::string& adType) override {
    // This line has no scene: the ad id follows the callback name directly, then the ad type.
    add("load " + adId + " " + adType, sender);
  }
  void didShowRewardedVideoForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override {
    add("rvShow " + scene + " " + adId, sender);
  }
  void didFailToShowRewardedVideoForScene(Sender sender, const std::string& scene,
                                          const Error& error) override {
    // The line holds just the code, so code 7 in scene "home" gives "rvFail home 7"; domain and
    // message have to be read from the call's error.
    add("rvFail " + scene + " " + std::to_string(error.code), sender, error);
  }
  void didCloseRewardedVideoForScene(Sender sender, const std::string& scene,
                                     const std::string& adId, bool isUserRewarded) override {
    // A fourth word tells the outcome, as in "rvClose home rv-1 rewarded".
    add("rvClose " + scene + " " + adId + (isUserRewarded ? " rewarded" : " unrewarded"), sender);
  }
  void didLoadInterstitialForScene(Sender sender, const std::string& scene,
                                   const std::string& adId) override {
    add("interLoad " + scene + " " + adId, sender);
  }
  void didFailToLoadInterstitialForScene(Sender sender, const std::string& scene,
                                         const Error& error) override {
    add("interLoadFail " + scene + " " + std::to_string(error.code), sender, error);
  }
  void didShowInterstitialForScene(Sender sender, const std::string& scene,
                                   const std::string& adId) override {
    add("interShow " + scene + " " + adId, sender);
  }
  void didFailToShowInterstitialForScene(Sender sender, const std::string& scene,
                                         const Error& error) override {
    add("interFail " + scene + " " + std::to_string(error.code), sender, error);
  }
  void didClickInterstitialForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override {
    add("interClick " + scene + " " + adId, sender);
  }
  void didCloseInterstitialForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override {
    add("interClose " + scene + " " + adId, sender);
  }

  // The lines since the last take(), and forgets them.
  std::vector<std::string> take() {
    std::vector<std::string> lines;
    for (const auto& call : calls) lines.push_back(call.line);
    // Senders and errors go with the lines, so a test that needs them must read `calls` before
    // take().
    calls.clear();
    return lines;
  }

  // No lock guards this list, so callbacks and the test's reads must not overlap.
  std::vector<Call> calls;

 private:
  void add(std::string line, Sender sender, std::optional<Error> error = std::nullopt) {
    calls.push_back(Call{std::move(line), sender, std::move(error)});
  }
};

// A configuration entry of ad units.
inline Json adUnitEntry(const std::string& primary, const std::string& secondary = "",
                        const std::string& type = "IS") {
  Json entry = {{"ad_type", type}, {"primaryad_unitID", primary}, {"is_low", false}};
  // Without a secondary unit the key is left out altogether, not stored as an empty value.
  if (!secondary.empty()) entry["secondad_unitID"] = secondary;
  return entry;
}

// The fixture hands `delegate` to no manager and loads no configuration by itself; a test does
// both, and again as needed after relaunch().
class IronSourceAdTest : public ServicesTest {
 protected:
  using Script = platform::vendors::levelplay::LevelPlayAdScript;
  using Sandbox = platform::vendors::levelplay::LevelPlayAdSandbox;

  void SetUp() override {
    ServicesTest::SetUp();
    launch();
  }

  // A new process run: the classes registered again and a key window with a fresh root.
  void relaunch() {
    env.restart(std::chrono::seconds(1));
    // Records of the earlier run are dropped before the new launch, so events() afterwards returns
    // what the new run sent.
    Sandbox::recorder().clear();
    platform::vendors::thinkingdata::ThinkingDataSandbox::reset();
    delegate = std::make_shared<RecordingAdDelegate>();
    // The new root must exist before launch(), which puts the current `root` into the window.
    root = std::make_shared<platform::ui::ViewController>();
    facade.install();
    launch();
  }

  // The configuration with ThinkingData and these ad-unit lists ("RewardIds", "InterIds").
  void configure(const Json& adConfig) {
    Json document = taDocument();
    // Replaces the whole ad section, so each call must pass every list the test needs.
    document["ad_config"] = adConfig;
    loadConfig(document);
    // Runs after the document is loaded, because the ThinkingData settings come from it.
    OVThinkingManager::sharedManager().thinkingConfig();
  }

  // The properties of the ThinkingData events of that name, in order.
  static std::vector<Json> events(std::string_view name) {
    std::vector<Json> found;
    for (const auto& event :
         platform::vendors::thinkingdata::ThinkingDataSandbox::eventsNamed(name)) {
      found.push_back(event.properties);
    }
    return found;
  }
  // The value of `key` in each event of that name.
  static std::vector<Json> eventValues(std::string_view name, const std::string& key) {
    std::vector<Json> values;
    for (const auto& properties : events(name)) {
      // The marker keeps one value per event: if just the second of two events has the key, with
      // "home", the result is "<missing>", "home". A stored null stays null and so differs from an
      // absent key.
      values.push_back(properties.contains(key) ? properties[key] : Json("<missing>"));
    }
    return values;
  }

  void launch() {
    platform::ui::registerClasses(platform::ClassRegistry::shared());
    integrateThinkingData();
    // Each launch makes its own window and lets go of the fixture's previous one.
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // Created with the fixture, since SetUp() already needs it; `window` stays null until launch().
  std::shared_ptr<platform::ui::ViewController> root =
      std::make_shared<platform::ui::ViewController>();
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<RecordingAdDelegate> delegate = std::make_shared<RecordingAdDelegate>();
  // relaunch() keeps this object and installs it again, whereas the delegate and root are
  // replaced.
  FakeSlice<RecordingFacadeSlice> facade;
};

}  // namespace orvane::test
