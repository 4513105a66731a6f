// The "IS&MAX" attribution gate: an AppLovin install gets MAX, any other (or none in time)
// IronSource. Its state and timer live on the attribution queue; the starts run on the main queue.

#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;
// Stands in for a switch that is absent, unreadable, not finite or out of range, and is also the
// value the gate goes back to on reset.
constexpr double kDefaultGateSeconds = 5.0;
// Both bounds are inclusive, so 3 and 10 themselves are accepted. The warning in
// attributionGateTimeoutFromValue spells out the range and the default as text, so a change here
// has to be repeated there.
constexpr double kMinimumGateSeconds = 3.0;
constexpr double kMaximumGateSeconds = 10.0;
constexpr auto kTimerLeeway = std::chrono::milliseconds(100);

// One floating-point number filling the whole (trimmed, non-empty) text.
std::optional<double> scanDouble(const std::string& raw) {
  std::string text = KVSDKStartupConfig::trimmed(raw);
  // std::from_chars takes no leading plus sign, so one is dropped first: "+8" reads as 8, while a
  // lone "+" becomes empty and yields nothing.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // The end check rejects trailing text: for "8s" the scan stops at the "s" and the whole value is
  // refused. "inf" and "nan" do parse here, which is why the caller still tests for a finite
  // number.
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// A JSON boolean is not a number here, so true is not read as 1.
std::optional<double> numberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  return std::nullopt;
}

void logTransition(OVAttributionInitState from, OVAttributionInitState to,
                   const std::string& source, const std::string& network) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 归因门控状态: %@ -> %@ (source: %@, network: %@)",
                   stringFromAttributionState(from), stringFromAttributionState(to), source,
                   network);
}

}  // namespace

// Looks for "applovin" anywhere in the lowercased name, so "applovin_int" and "Unattributed
// APPLOVIN" match, but "App Lovin" with a space does not. A missing or empty name counts as
// another network.
bool OrvaneSDKPublic::isAppLovinNetwork(const std::optional<std::string>& network) {
  if (!network || network->empty()) return false;
  return asciiLowercased(*network).find("applovin") != std::string::npos;
}

// Takes a plain number, a text holding a number, or an object with one of the known keys; any
// other kind leaves the seconds unset. A value out of range is replaced by the default and not
// clamped: 11 gives 5, not 10.
double OrvaneSDKPublic::attributionGateTimeoutFromValue(const std::optional<Json>& raw) {
  std::optional<double> seconds;
  if (raw) {
    if (raw->is_number()) {
      seconds = numberOf(*raw);
    } else if (raw->is_string()) {
      seconds = scanDouble(raw->get<std::string>());
    } else if (raw->is_object()) {
      // The order of the keys is their precedence. The first key present ends the search even when
      // its value is unusable, so {"default": true, "value": 4} gives 5 and {"value": 9,
      // "startup": 6} gives 6.
      for (const char* key : {"startup", "default", "seconds", "timeout", "value"}) {
        auto found = raw->find(key);
        if (found == raw->end()) continue;
        if (found->is_number()) {
          seconds = numberOf(*found);
        } else if (found->is_string()) {
          seconds = scanDouble(found->get<std::string>());
        }
        break;
      }
    }
  }
  // Has to come before the range test: both comparisons are false for NaN, which would otherwise
  // be returned as the time-out. This way out logs no warning.
  if (!seconds || !std::isfinite(*seconds)) return kDefaultGateSeconds;
  if (*seconds < kMinimumGateSeconds || *seconds > kMaximumGateSeconds) {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 归因门控超时超出范围[3,10]，使用5秒: %@",
        raw ? orvane::description(*raw) : std::string("(null)"));
    return kDefaultGateSeconds;
  }
  return *seconds;
}

double OrvaneSDKPublic::resolveAttributionGateTimeoutSeconds() const {
  const std::optional<KVSDKStartupConfig> config =
      KVAdStrategyManager::sharedManager().getSDKStartupConfig();
  // Without a startup config the gate still runs, with the default of 5 seconds.
  return attributionGateTimeoutFromValue(config ? config->sdk_config_ismax_attr_gate
                                                : std::nullopt);
}

OVAttributionInitState OrvaneSDKPublic::attributionInitState() const {
  OVAttributionInitState state = OVAttributionInitStateIdle;
  // The read hops onto the attribution queue, where the state is written, so it sees no half-made
  // change. The result is a snapshot that may be outdated once the caller acts on it.
  attributionInitQueue_.sync([&] { state = attributionInitState_; });
  return state;
}

double OrvaneSDKPublic::attributionGateTimeoutSeconds() const {
  double seconds = kDefaultGateSeconds;
  attributionInitQueue_.sync([&] { seconds = attributionGateTimeoutSeconds_; });
  return seconds;
}

std::optional<std::string> OrvaneSDKPublic::latestNonAppLovinNetwork() const {
  std::optional<std::string> network;
  attributionInitQueue_.sync([&] { network = latestNonAppLovinNetwork_; });
  return network;
}

std::optional<platform::dispatch::Duration> OrvaneSDKPublic::attributionTimerLeeway() const {
  std::optional<platform::dispatch::Duration> leeway;
  attributionInitQueue_.sync([&] {
    // Empty unless a timer is armed; firing and stopping both clear the timer, so this also tells
    // whether the gate is still counting down.
    if (applovinAttributionTimer_.isActive()) leeway = applovinAttributionTimer_.leeway();
  });
  return leeway;
}

void OrvaneSDKPublic::resetAttributionStateToIdle() {
  // The stop is queued ahead of the block that clears the fields. The callbacks set by
  // askAdjustForAttribution stay in place, but whatever they report is ignored while the state is
  // idle.
  stopAppLovinAttributionTimer();
  OVAdjustManager::sharedManager().setDelegate({});
  attributionInitQueue_.sync([&] {
    attributionInitState_ = OVAttributionInitStateIdle;
    attributionGateTimeoutSeconds_ = kDefaultGateSeconds;
    latestNonAppLovinNetwork_.reset();
    // Clearing both claims lets the next gate start an ad service again; left set, claimOnce would
    // refuse it.
    hasInitializedMaxForApplovinAttribution_ = false;
    hasInitializedFallbackForAttribution_ = false;
  });
}

// Moves the gate from idle to waiting and arms the timer. Returns false from each other state,
// including the two decided ones, and then leaves the running gate and its timer as they were.
bool OrvaneSDKPublic::enterAttributionWaitingState() {
  OVAttributionInitState current = OVAttributionInitStateIdle;
  attributionInitQueue_.sync([&] { current = attributionInitState_; });
  bool entered = false;
  double timeout = kDefaultGateSeconds;
  if (current == OVAttributionInitStateIdle) {
    // Resolved off the queue: it reads (and re-applies) the stored strategies. The gate is only
    // entered from the main queue, so the state cannot move in between but by an attribution,
    // which is ignored while idle.
    timeout = resolveAttributionGateTimeoutSeconds();
    attributionInitQueue_.sync([&] {
      current = attributionInitState_;
      // The state is checked again because the queue was left while the time-out was resolved. If
      // it moved, the new state is already in current for the warning below.
      if (attributionInitState_ != OVAttributionInitStateIdle) return;
      attributionInitState_ = OVAttributionInitStateWaiting;
      attributionGateTimeoutSeconds_ = timeout;
      latestNonAppLovinNetwork_.reset();
      hasInitializedMaxForApplovinAttribution_ = false;
      hasInitializedFallbackForAttribution_ = false;
      entered = true;
    });
  }
  if (!entered) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ IS&MAX重复触发，当前状态: %@",
                        stringFromAttributionState(current));
    return false;
  }
  KVLogUtils::info(kTag,
                   "[OrvaneSDKPublic] 归因门控状态: idle -> waiting (source: startup, "
                   "timeout: %.1fs)",
                   timeout);
  // Armed only after the state is waiting, since a timer firing in another state decides nothing.
  startAppLovinAttributionTimerWithTimeout(timeout);
  return true;
}

void OrvaneSDKPublic::startAppLovinAttributionTimerWithTimeout(double seconds) {
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  attributionInitQueue_.async([weak, seconds] {
    auto self = weak.lock();
    // A timer already running is kept, neither replaced nor extended.
    if (!self || self->applovinAttributionTimer_.isActive()) return;
    const auto delay = std::chrono::duration_cast<platform::dispatch::Duration>(
        std::chrono::duration<double>(seconds));
    // The timer fires on the attribution queue itself, so its handler may call the Locked method
    // directly. It holds a weak pointer, so a pending timer does not keep the facade alive.
    self->applovinAttributionTimer_ = platform::dispatch::Timer::oneShot(
        self->attributionInitQueue_, delay,
        [weak] {
          if (auto fired = weak.lock()) fired->attributionTimerFiredLocked();
        },
        kTimerLeeway);
  });
}

// Returns before the timer is stopped. Code already on the attribution queue uses the Locked form,
// which takes effect at once.
void OrvaneSDKPublic::stopAppLovinAttributionTimer() {
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  attributionInitQueue_.async([weak] {
    if (auto self = weak.lock()) self->stopAppLovinAttributionTimerLocked();
  });
}

void OrvaneSDKPublic::stopAppLovinAttributionTimerLocked() {
  ORVANE_ASSERT_ON_QUEUE(attributionInitQueue_);
  applovinAttributionTimer_.cancel();
  // The empty timer makes isActive false again, without which a later start would be turned away.
  applovinAttributionTimer_ = platform::dispatch::Timer();
}

void OrvaneSDKPublic::attributionTimerFiredLocked() {
  ORVANE_ASSERT_ON_QUEUE(attributionInitQueue_);
  // An attribution may decide the gate before the timer block has run, leaving nothing to stop.
  // That timer is armed later and still fires, so the state is tested and such a firing only
  // clears the timer.
  if (attributionInitState_ == OVAttributionInitStateWaiting &&
      !hasInitializedFallbackForAttribution_) {
    // The state changes before the start is posted to the main queue. An attribution arriving in
    // between is then handled as late and cannot start MAX as well.
    attributionInitState_ = OVAttributionInitStateFallbackInitialized;
    logTransition(OVAttributionInitStateWaiting, OVAttributionInitStateFallbackInitialized,
                  "timer_timeout", latestNonAppLovinNetwork_.value_or(""));
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak] {
      if (auto self = weak.lock()) self->initializeFallbackIronSourceWithTrackingSDKType("", true);
    });
  }
  stopAppLovinAttributionTimerLocked();
}

void OrvaneSDKPublic::handleAttributionUpdate(const OVAdjustAttributionInfo& attribution,
                                              const std::string& source) {
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // The block copies both arguments, as the caller's references may be gone by the time it runs.
  attributionInitQueue_.async([weak, attribution, source] {
    if (auto self = weak.lock()) self->handleAttributionUpdateLocked(attribution, source);
  });
}

// Idle ignores the report, waiting lets it decide, and a decided gate only records it. Since
// waiting is left at once, one report at most decides each gate.
void OrvaneSDKPublic::handleAttributionUpdateLocked(const OVAdjustAttributionInfo& attribution,
                                                    const std::string& source) {
  ORVANE_ASSERT_ON_QUEUE(attributionInitQueue_);
  const std::string network = attribution.network.value_or("");
  const bool appLovin = isAppLovinNetwork(attribution.network);
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  switch (attributionInitState_) {
    case OVAttributionInitStateIdle:
      KVLogUtils::debug(kTag, "[OrvaneSDKPublic] 归因门控空闲，忽略归因(source: %@)", source);
      return;
    case OVAttributionInitStateWaiting:
      // The wait is over whichever network is named, so the timer goes before the branch.
      stopAppLovinAttributionTimerLocked();
      if (appLovin) {
        attributionInitState_ = OVAttributionInitStateMaxInitialized;
        logTransition(OVAttributionInitStateWaiting, OVAttributionInitStateMaxInitialized, source,
                      network);
        platform::dispatch::mainQueue().async([weak] {
          if (auto self = weak.lock()) self->initializeMAXForApplovinAttribution();
        });
      } else {
        // An empty name is stored here as "", so a reader can tell an attribution without a
        // network from no attribution at all.
        latestNonAppLovinNetwork_ = network;
        attributionInitState_ = OVAttributionInitStateFallbackInitialized;
        logTransition(OVAttributionInitStateWaiting, OVAttributionInitStateFallbackInitialized,
                      source, network);
        platform::dispatch::mainQueue().async([weak] {
          if (auto self = weak.lock())
            self->initializeFallbackIronSourceWithTrackingSDKType("IS", false);
        });
      }
      return;
    default:
      // Late: the service chosen stays; only the analytics learn of it.
      if (!appLovin && !network.empty()) latestNonAppLovinNetwork_ = network;
      OVThinkingManager::sharedManager().thinkingUpdateCommonEventPropertiesWithLevelId(
          std::nullopt, std::nullopt, true);
      KVLogUtils::info(kTag, "[OrvaneSDKPublic] 迟到归因回写(source: %@, network: %@, state: %@)",
                       source, network, stringFromAttributionState(attributionInitState_));
      return;
  }
}

// Tests and sets the flag in one block on the queue, so of several callers only one gets true. The
// pointer to member lets both starts share this with their own flags.
bool OrvaneSDKPublic::claimOnce(bool OrvaneSDKPublic::*flag) {
  bool claimed = false;
  attributionInitQueue_.sync([&] {
    if (this->*flag) return;
    this->*flag = true;
    claimed = true;
  });
  return claimed;
}

void OrvaneSDKPublic::initializeMAXForApplovinAttribution() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!claimOnce(&OrvaneSDKPublic::hasInitializedMaxForApplovinAttribution_)) return;
  setActiveSDKType("MAX");
  updateThinkingCommonProperties("MAX", false);
  applyTermsAndPrivacyPolicyFlowSettings();
  // Looked up by class name at run time. If nothing is registered MAX is not started, but the
  // active type stays "MAX" and the scene manager is still set up.
  if (auto max = platform::ClassRegistry::instance<OrvaneMAXManagerByName>("OrvaneMAXManager")) {
    max->initMAX();
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] AppLovin归因，已启动MAX");
  } else {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] 未找到OrvaneMAXManager，跳过MAX启动");
  }
  setupInterstitialSceneManager();
}

void OrvaneSDKPublic::initializeFallbackIronSourceWithTrackingSDKType(
    const std::optional<std::string>& sdkType, bool attributionLate) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!claimOnce(&OrvaneSDKPublic::hasInitializedFallbackForAttribution_)) return;
  setActiveSDKType("IS");
  // Only a missing type falls back to the "IS" just set. An empty string counts as given and is
  // passed on, which is how the time-out path reports no tracking type.
  updateThinkingCommonProperties(sdkType ? sdkType : activeSDKType(), attributionLate);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] %@，启动IronSource",
                   attributionLate ? "无有效归因" : "非AppLovin归因");
  startIronSourceAfterConsent();
}

// Asks along two routes, a callback for an attribution still to come and a pull for one already
// known. Both may deliver the same one; the first to reach the queue decides and the other is
// treated as late.
void OrvaneSDKPublic::askAdjustForAttribution() {
  auto& adjust = OVAdjustManager::sharedManager();
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  adjust.setAttributionCallback([weak](bool success) {
    auto self = weak.lock();
    if (!self) return;
    auto attribution = OVAdjustManager::sharedManager().getCurrentAttribution();
    // An attribution at hand is used even if success is false; the flag only chooses whether its
    // absence is worth a warning.
    if (attribution) {
      self->handleAttributionUpdate(*attribution, "callback");
    } else if (!success) {
      KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ Adjust归因等待超时，无归因");
    }
  });
  adjust.pullCurrentAttributionWithCompletion(
      [weak](const std::optional<OVAdjustAttributionInfo>& attribution) {
        auto self = weak.lock();
        if (!self) return;
        if (attribution) {
          self->handleAttributionUpdate(*attribution, "pull");
        } else {
          // No attribution yet is an ordinary answer to the pull: the gate keeps waiting for a
          // callback, a delegate change or the timer.
          KVLogUtils::info(kTag, "[OrvaneSDKPublic] 拉取归因: 暂无归因");
        }
      });
}

void OrvaneSDKPublic::onAdjustCallBack(bool hasAttribution) {
  // Neither outcome touches the gate. The attribution itself arrives by the other routes, and a
  // failure leaves the decision to the timer.
  if (hasAttribution) return;
  KVLogUtils::warning(kTag,
                      "[OrvaneSDKPublic] ⚠️ Adjust归因回调失败，由门控超时决定");
}

void OrvaneSDKPublic::onAdjustAttributionChanged(const OVAdjustAttributionInfo& attribution) {
  handleAttributionUpdate(attribution, "delegate_change");
}

}  // namespace orvane
