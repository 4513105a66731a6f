#pragma once

// Helpers for the Adjust gateway's tests: a recording facade delegate, a configuration with
// an Adjust app token, and the log read back line by line.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/analytics/services/OVAdjustDelegate.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane::test {

inline constexpr const char* kAdjustAppToken = "app7tok3n9adjust42";
inline constexpr const char* kAdjustAppTokenFingerprint = "len=18,prefix=app7to,suffix=st42";

inline platform::vendors::adjust::AdjustAttribution adjustAttribution(
    std::optional<std::string> network, std::optional<std::string> campaign = std::nullopt,
    std::optional<std::string> creative = std::nullopt,
    std::optional<std::string> adgroup = std::nullopt) {
  platform::vendors::adjust::AdjustAttribution attribution;
  attribution.network = std::move(network);
  attribution.campaign = std::move(campaign);
  attribution.creative = std::move(creative);
  attribution.adgroup = std::move(adgroup);
  return attribution;
}

// The facade's side: what it heard, in order, and whether each came on the main queue.
class RecordingAdjustDelegate : public OVAdjustDelegate {
 public:
  void onAdjustCallBack(bool hasAttribution) override {
    record(hasAttribution ? "callBack:YES" : "callBack:NO");
  }
  void onAdjustAttributionChanged(const OVAdjustAttributionInfo& attribution) override {
    record("changed:" + attribution.description());
  }
  std::vector<std::string> heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  bool allOnMainThread() const {
    std::lock_guard lock(mutex_);
    return allOnMain_;
  }

 private:
  void record(std::string what) {
    std::lock_guard lock(mutex_);
    heard_.push_back(std::move(what));
    allOnMain_ = allOnMain_ && platform::dispatch::isMainThread();
  }
  mutable std::mutex mutex_;
  std::vector<std::string> heard_;
  bool allOnMain_ = true;
};

class AdjustTestBase : public ServicesTest {
 protected:
  // A configuration with the Adjust entry (none: without one).
  void loadAdjustConfig(const std::optional<std::string>& appToken = kAdjustAppToken) {
    Json document = taDocument();
    if (appToken) document["adjust_config"] = Json{{"app_token", *appToken}};
    loadConfig(document);
  }

  // The manager started from the configuration, with the recording delegate, after the start's
  // follow-ups ran.
  OVAdjustManager& startManager() {
    loadAdjustConfig();
    auto& manager = OVAdjustManager::sharedManager();
    manager.setDelegate(delegate);
    manager.AdjustConfigInit();
    env.runUntilIdle();
    return manager;
  }

  size_t linesContaining(std::string_view fragment) {
    env.runUntilIdle();
    size_t count = 0;
    for (const auto& line : env.log().lines()) {
      if (line.find(fragment) != std::string::npos) ++count;
    }
    return count;
  }

  // The lines holding `fragment`, for failure messages.
  std::string linesWith(std::string_view fragment) {
    env.runUntilIdle();
    std::string text;
    for (const auto& line : env.log().lines()) {
      if (line.find(fragment) != std::string::npos) text += line + "\n";
    }
    return text;
  }

  static std::vector<platform::vendors::adjust::AdjustEvent> trackedEvents() {
    return platform::vendors::adjust::AdjustSandbox::trackedEvents();
  }

  std::shared_ptr<RecordingAdjustDelegate> delegate = std::make_shared<RecordingAdjustDelegate>();
};

}  // namespace orvane::test
