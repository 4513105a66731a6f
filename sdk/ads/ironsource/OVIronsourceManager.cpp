/*
 * Starts LevelPlay and decides what follows from each completion. A success reports the event and
 * wires the format managers; a failure leads to waiting for the network, a delayed retry or the
 * hand-over to MAX. Retries and network recovery both go back through initIronSource, so every
 * attempt ends in didInitialize. The flags and the counter in state_ tie these steps together and
 * keep two follow-ups from running at once, which relies on everything after the completion
 * running on the main queue. The facade, the format managers and the MAX manager are looked up by
 * name, so a missing one is logged rather than fatal.
 */
#include "sdk/ads/ironsource/OVIronsourceManager.h"

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/vendors/levelplay/LevelPlay.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

namespace dispatch = platform::dispatch;
namespace levelplay = platform::vendors::levelplay;
using platform::ClassRegistry;

constexpr auto kTag = KVLogTagSDKInit;

// Looked up on every use and null when the class is not registered, so callers check it.
std::shared_ptr<OrvaneSDKPublicByName> facade() {
  return ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
}

// The facade's network information; none without a facade or an answer.
Json networkInfo() {
  auto sdk = facade();
  if (!sdk) {
    KVLogUtils::warning(kTag, "【IronSource】OrvaneSDKPublic not found, no network information");
    return Json();
  }
  Json info = sdk->getNetworkInfo();
  // An empty dictionary is treated like no answer. The null result then reads as "no network" in
  // isNetworkAvailable and is left out of the start-up event.
  if (!info.is_object() || info.empty()) return Json();
  return info;
}

// A value answered as a boolean, as a number or text answers boolValue.
bool boolValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (!value.is_string()) return false;
  // Skips leading spaces, one sign and zeros, then judges the next character alone. " -007" stops
  // at 7 and is true, "TRUE" is true, while "no" and "0.5" stop at n and at the point and are
  // false.
  const std::string& text = value.get_ref<const std::string&>();
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Empty text and text of zeros only, such as "000", end here; this also keeps the index below in
  // range.
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Calls a format manager found by name: its getter first when it has one, then the operation.
void wire(const std::string& className, const std::string& getter, const std::string& operation) {
  auto& registry = ClassRegistry::shared();
  if (!registry.hasClass(className)) {
    KVLogUtils::warning(kTag, "【IronSource】%@ not found, skipping %@", className, operation);
    return;
  }
  // The getter is optional and its result is not used. Only a missing operation is worth a
  // warning.
  if (registry.responds(className, getter)) registry.call(className, getter);
  if (!registry.responds(className, operation)) {
    KVLogUtils::warning(kTag, "【IronSource】%@ does not answer %@", className, operation);
    return;
  }
  registry.call(className, operation);
}

}  // namespace

bool OVIronsourceManager::isNetworkAvailable(const Json& info) {
  if (!info.is_object()) return false;
  const auto available = info.find("network_available");
  // A missing key counts as no network, the same as a false value.
  if (available == info.end() || !boolValue(*available)) return false;
  const auto status = info.find("network_status");
  // The status can only overrule a true "network_available". A missing status, or one that is not
  // text, leaves the network up.
  if (status != info.end() && status->is_string() && *status == "NotReachable") return false;
  return true;
}

OVIronsourceManager::StartupState OVIronsourceManager::startupState() const {
  ORVANE_ASSERT_MAIN_THREAD();
  // Hands out a copy, so a caller cannot change the state and does not see later changes.
  return state_;
}

void OVIronsourceManager::initIronSource() {
  // Registered before the start, so impressions have a receiver from the beginning.
  // shared_from_this needs the manager to be owned by a shared pointer already and throws
  // otherwise.
  levelplay::LevelPlay::addImpressionDataDelegate(shared_from_this());
  const std::string appKey = OVConfigReader::sharedInstance().ironSourceAppKey().value_or("");
  KVLogUtils::info(kTag, "【IronSource】Starting LevelPlay");
  // The completion holds the manager weakly, so a pending start does not keep it alive.
  std::weak_ptr<OVIronsourceManager> weak = weak_from_this();
  levelplay::LevelPlay::initWithRequest(
      levelplay::LPMInitRequestBuilder(appKey).build(),
      [weak](const std::optional<levelplay::LPMConfiguration>&, const std::optional<Error>& error) {
        // The start-up state belongs to the main queue: nothing happens on LevelPlay's thread.
        dispatch::mainQueue().async([weak, error] {
          if (auto self = weak.lock()) self->didInitialize(error);
        });
      });
}

void OVIronsourceManager::didInitialize(const std::optional<Error>& error) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Read once, so the event and the decision below rest on the same network information.
  const Json info = networkInfo();
  if (!error) {
    KVLogUtils::info(kTag, "【IronSource】IronSource initialization successful");
    sendInitEvent(std::nullopt, info);
    wireFormatManagers();
    return;
  }
  KVLogUtils::error(kTag, "【IronSource】IronSource initialization failed: %@",
                    error->localizedDescription());
  // Sent for every failed attempt, before any branch can return, so retries show up as events of
  // their own.
  sendInitEvent(error, info);
  // Failures without a network do not use up retries. Missing network information takes this path
  // too.
  if (!isNetworkAvailable(info)) {
    waitForNetwork();
    return;
  }
  // A failure that arrives while a retry is pending or after the hand-over starts nothing new.
  if (state_.switchedToMAX || state_.retryScheduled) return;
  // With a maximum of 2, the first failure finds 0 and schedules a retry, the second finds 1 and
  // schedules another, and the third finds 2 and turns to MAX.
  if (state_.retryCount >= kMaxInitRetries) {
    const std::string maxKey = OVConfigReader::sharedInstance().maxAppKey().value_or("");
    // The hand-over flag stays unset here, so the IronSource flow remains the active one.
    if (maxKey.empty()) {
      KVLogUtils::warning(kTag,
                          "【IronSource】IronSource init failed and MAX not configured, keep "
                          "IronSource flow");
      return;
    }
    // Set before the switch is queued, so that another failure handled in between cannot queue a
    // second one.
    state_.switchedToMAX = true;
    KVLogUtils::warning(kTag,
                        "【IronSource】IronSource init failed after retries, switching to MAX");
    std::weak_ptr<OVIronsourceManager> weak = weak_from_this();
    dispatch::mainQueue().async([weak] {
      if (auto self = weak.lock()) self->switchToMAX();
    });
    return;
  }
  scheduleRetry();
}

void OVIronsourceManager::sendInitEvent(const std::optional<Error>& error, const Json& info) {
  if (!KVSDKStartupConfigManager::sharedManager().isAdLoadTrackEnabled()) return;
  // A success sends code 0 and an empty message, so these keys are present in both cases. Version
  // and network information are added only when known.
  Json properties{{"w_name", "IronSource"},
                  {"w_platform", "IS"},
                  {"w_is_success", !error},
                  {"w_error_code", error ? error->code : 0},
                  {"w_error_msg", error ? error->localizedDescription() : std::string()}};
  const std::string version = OVConfigReader::sharedInstance().sdkVersion().value_or("");
  if (!version.empty()) properties["w_sdk_version"] = version;
  if (!info.is_null()) properties["w_network_info"] = info;
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey("SDK_Init", properties);
}

void OVIronsourceManager::wireFormatManagers() {
  wire("OVBannerManager", "+shareBannerManager", "-setBannerDelegate");
  wire("OVInterstitialManager", "+shareInterstitialManager", "-interstitialDelegate");
  wire("OVRewardedVideoManager", "+shareRewardedVideoManager", "-irDelegate");
  wire("OVNativeAdManager", "+sharedInstance", "-initWithNativead");
}

void OVIronsourceManager::scheduleRetry() {
  // Counted before use, so the attempt number is also the delay in seconds: 1 for the first retry,
  // 2 for the second.
  const int64_t attempt = ++state_.retryCount;
  state_.retryScheduled = true;
  const double delay = static_cast<double>(attempt);
  KVLogUtils::info(kTag, "【IronSource】IronSource init retry scheduled: %ld/%ld, delay: %.1fs",
                   static_cast<long>(attempt), static_cast<long>(kMaxInitRetries), delay);
  std::weak_ptr<OVIronsourceManager> weak = weak_from_this();
  dispatch::mainQueue().after(std::chrono::seconds(attempt), [weak] {
    if (auto self = weak.lock()) self->retry();
  });
}

void OVIronsourceManager::retry() {
  ORVANE_ASSERT_MAIN_THREAD();
  // Cleared before the new start, because didInitialize ignores a failure while this flag is set
  // and the retry chain would end there.
  state_.retryScheduled = false;
  // The hand-over may have happened while the delay ran.
  if (state_.switchedToMAX) return;
  if (isNetworkAvailable(networkInfo())) {
    initIronSource();
    return;
  }
  // The network went away during the delay. The count starts over, so the retries are available
  // again once it is back.
  state_.retryCount = 0;
  waitForNetwork();
}

void OVIronsourceManager::waitForNetwork() {
  // A second failure during a wait adds no second monitor, and after the hand-over there is
  // nothing left to wait for.
  if (state_.waitingForNetwork || state_.switchedToMAX) return;
  // Set before monitoring starts, because networkStatusChanged drops any status that arrives while
  // this is false.
  state_.waitingForNetwork = true;
  state_.retryScheduled = false;
  KVLogUtils::warning(
      kTag, "【IronSource】IronSource init failed with no network, waiting for network recovery");
  auto sdk = facade();
  if (!sdk || !ClassRegistry::shared().responds("OrvaneSDKPublic",
                                                "-startNetworkMonitoringWithCallback:")) {
    KVLogUtils::warning(kTag, "【IronSource】OrvaneSDKPublic cannot monitor the network");
    return;
  }
  std::weak_ptr<OVIronsourceManager> weak = weak_from_this();
  sdk->startNetworkMonitoringWithCallback([weak](int64_t status) {
    // The facade calls on the main queue; a manager gone since hears nothing.
    if (auto self = weak.lock()) self->networkStatusChanged(status);
  });
}

void OVIronsourceManager::networkStatusChanged(int64_t status) {
  ORVANE_ASSERT_MAIN_THREAD();
  // The callback may keep reporting after recovery. Only the first usable status of a wait
  // restarts LevelPlay.
  if (!state_.waitingForNetwork) return;
  if (state_.switchedToMAX) {
    state_.waitingForNetwork = false;
    return;
  }
  // Any other status leaves the wait in place for a later one.
  if (status != 1 && status != 2) return;
  state_.waitingForNetwork = false;
  // Recovery gives the new start its full number of retries.
  state_.retryCount = 0;
  KVLogUtils::info(kTag, "【IronSource】Network recovered, re-initializing IronSource");
  initIronSource();
}

void OVIronsourceManager::switchToMAX() {
  auto& registry = ClassRegistry::shared();
  if (!registry.hasClass("OrvaneMAXManager")) {
    KVLogUtils::error(kTag, "【IronSource】MAX manager class not found, cannot switch");
    return;
  }
  // A class without this getter goes straight to the init call. With it, no answer, null or false
  // all mean that there is no instance to start.
  if (registry.responds("OrvaneMAXManager", "+sharedMAXManager")) {
    const auto instance = registry.call("OrvaneMAXManager", "+sharedMAXManager");
    if (!instance || instance->is_null() || *instance == Json(false)) {
      KVLogUtils::error(kTag, "【IronSource】MAX manager instance not available, cannot switch");
      return;
    }
  }
  // The plain form is preferred. The other form is called with a null completion, so no result
  // comes back to this manager.
  if (registry.responds("OrvaneMAXManager", "-initMAX")) {
    registry.call("OrvaneMAXManager", "-initMAX");
  } else if (registry.responds("OrvaneMAXManager", "-initMAXWithCompletion:")) {
    registry.call("OrvaneMAXManager", "-initMAXWithCompletion:", {Json(nullptr)});
  } else {
    KVLogUtils::error(kTag, "【IronSource】MAX init selector not found, cannot switch");
  }
}

}  // namespace orvane
