#pragma once

// Shared pieces of the tests of the facade's ad operations: an ad delegate that notes the
// failures and native callbacks with who sent them, and a launched application whose facade
// routes to the real managers.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Error.h"
#include "platform/base/RespondsTo.h"
#include "platform/system/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/Window.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/MaxTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane::test {

// Every failure to show and every native callback as one line:
// "<callback> <scene> <error domain> <error code> <sender>", the sender "facade", "IS" or "MAX"
// (the interstitial managers), "nil" or "other"; native position callbacks as "<callback> <scene>
// <position> [<code>]".
class FacadeAdDelegateRecorder : public OVAdDelegate {
 public:
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{
        "ovAdManager:didFailToShowRewardedVideoForScene:error:",
        "ovAdManager:didFailToShowInterstitialForScene:error:",
        "ovAdManager:didLoadNativeForScene:adId:",
        "ovAdManager:didFailToLoadNativeForScene:error:",
        "ovAdManager:didShowNativeForScene:adId:",
        "onNativeShowFail:position:error:",
        "onNativeRemoved:"};
    return answers(selector);
  }
  void didFailToShowRewardedVideoForScene(Sender s, const std::string& scene,
                                          const Error& error) override {
    failure("rvFail", s, scene, error);
  }
  void didFailToShowInterstitialForScene(Sender s, const std::string& scene,
                                         const Error& error) override {
    failure("interFail", s, scene, error);
  }
  void didLoadNativeForScene(Sender, const std::string& scene, const std::string&) override {
    lines.push_back("nativeLoad " + scene);
  }
  void didFailToLoadNativeForScene(Sender s, const std::string& scene,
                                   const Error& error) override {
    failure("nativeLoadFail", s, scene, error);
  }
  void didShowNativeForScene(Sender, const std::string& scene, const std::string&) override {
    lines.push_back("nativeShow " + scene);
  }
  void onNativeShowFail(const std::string& scene, uint64_t position, const Error& error) override {
    errors.push_back(error);
    lines.push_back("onNativeShowFail " + scene + " " + std::to_string(position) + " " +
                    std::to_string(error.code));
  }
  void onNativeRemoved(const std::string& scene) override {
    lines.push_back("onNativeRemoved " + scene);
  }

  // The lines so far, forgotten.
  std::vector<std::string> take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }

  std::vector<std::string> lines;
  std::vector<Error> errors;

 private:
  void failure(const char* name, Sender s, const std::string& scene, const Error& error) {
    errors.push_back(error);
    lines.push_back(std::string(name) + " " + scene + " " + error.domain + " " +
                    std::to_string(error.code) + " " + senderName(s));
  }
  // The interstitial managers send themselves, the rewarded ones nothing.
  static std::string senderName(Sender s) {
    if (s == nullptr) return "nil";
    if (s == static_cast<const void*>(OrvaneSDKPublic::existing().get())) return "facade";
    if (s == static_cast<const void*>(OVInterstitialManager::existing().get())) return "IS";
    if (s == static_cast<const void*>(OrvaneMAXInterstitialManager::existing().get())) {
      return "MAX";
    }
    return "other";
  }
};

// A failure line as "<callback> <scene> <who answered>": the facade's refusals in full, a
// manager's answer by its sender, or by its error domain when it sends none.
inline std::string answerer(const std::string& line) {
  const size_t senderAt = line.rfind(' ');
  const std::string sender = line.substr(senderAt + 1);
  if (sender == "facade") return line;
  const size_t codeAt = line.rfind(' ', senderAt - 1);
  const size_t domainAt = line.rfind(' ', codeAt - 1);
  const std::string head = line.substr(0, domainAt);
  if (sender == "IS" || sender == "MAX") return head + " " + sender;
  return head + " " + line.substr(domainAt + 1, codeAt - domainAt - 1);
}

// A launched application: a key window with a root controller, the UI classes and the facade by
// name, logging on, and the recorder as the facade's ad delegate.
class FacadeAdsTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    launch();
  }

  void launch() {
    platform::ui::registerClasses(platform::ClassRegistry::shared());
    facade::registerClasses(platform::ClassRegistry::shared());
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    facade().setAdDelegate(delegate);
    KVLogUtils::enableLog(true);
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  // The interstitial managers report to the recorder too, so that every answer to a show is
  // heard.
  void hearInterstitialManagers() {
    OVInterstitialManager::shareInterstitialManager().setDelegate(delegate);
    OrvaneMAXInterstitialManager::sharedInterstitialManager().setDelegate(delegate);
  }
  // Who answered each show, once every manager's wait for a load has passed (10 s).
  std::vector<std::string> answers() {
    env.advance(std::chrono::seconds(11));
    std::vector<std::string> out;
    for (const std::string& line : delegate->take()) out.push_back(answerer(line));
    return out;
  }
  static void useService(const std::optional<std::string>& type) {
    facade().setActiveSDKTypeForTesting(type);
  }
  // The ad configuration of the bundle.
  void configureAds(const Json& adConfig) {
    loadAdConfig(env.dataDirectory() / "bundle", adConfig);
  }

  std::shared_ptr<platform::ui::ViewController> root =
      std::make_shared<platform::ui::ViewController>();
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<FacadeAdDelegateRecorder> delegate = std::make_shared<FacadeAdDelegateRecorder>();
};

}  // namespace orvane::test
