#pragma once

// Shared pieces of the IronSource banner's tests: the application's ad delegate that notes every
// banner callback as one line.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/RespondsTo.h"
#include "sdk/facade/OVAdDelegate.h"

namespace orvane::test {

// Each banner callback as "<callback> <scene> <ad id>", failures as "<callback> <scene> <domain>
// <code>"; `withSender` says whether every call named the manager.
class RecordingBannerDelegate : public OVAdDelegate {
 public:
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{"ovAdManager:didLoadBannerForScene:adId:",
                                              "ovAdManager:didFailToLoadBannerForScene:error:",
                                              "ovAdManager:didShowBannerForScene:adId:",
                                              "ovAdManager:didFailToShowBannerForScene:error:",
                                              "ovAdManager:didClickBannerForScene:adId:",
                                              "ovAdManager:didRemoveBannerForScene:adId:"};
    return answers(selector);
  }
  void didLoadBannerForScene(Sender s, const std::string& scene, const std::string& id) override {
    add(s, "load " + scene + " " + id);
  }
  void didFailToLoadBannerForScene(Sender s, const std::string& scene,
                                   const Error& error) override {
    add(s, "loadFail " + scene + " " + error.domain + " " + std::to_string(error.code));
    errors.push_back(error);
  }
  void didShowBannerForScene(Sender s, const std::string& scene, const std::string& id) override {
    add(s, "show " + scene + " " + id);
  }
  void didFailToShowBannerForScene(Sender s, const std::string& scene,
                                   const Error& error) override {
    add(s, "showFail " + scene + " " + error.domain + " " + std::to_string(error.code));
    errors.push_back(error);
  }
  void didClickBannerForScene(Sender s, const std::string& scene, const std::string& id) override {
    add(s, "click " + scene + " " + id);
  }
  void didRemoveBannerForScene(Sender s, const std::string& scene, const std::string& id) override {
    add(s, "remove " + scene + " " + id);
  }

  // The lines since the last take(), and forgets them.
  std::vector<std::string> take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }

  std::vector<std::string> lines;
  std::vector<Error> errors;
  bool withSender = true;

 private:
  void add(Sender sender, std::string line) {
    if (sender == nullptr) withSender = false;
    lines.push_back(std::move(line));
  }
};

}  // namespace orvane::test
