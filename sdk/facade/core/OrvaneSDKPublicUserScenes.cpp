// OrvaneSDKPublic's user scenes: where the game says the player is. One call keeps the level
// bookkeeping the interstitial and banner rules read, triggers the level interstitials, shows or
// hides the level banner, reports the level events and tracks the scene in ThinkingData.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OVStandardUserScenes.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr char kLastBehaviorTimeKey[] = "OVInterstitialLastBehaviorTime";
constexpr char kCurrentLevelKey[] = "OVInterstitialCurrentLevel";
constexpr char kInLevelKey[] = "OVInterstitialInLevel";
constexpr char kLevelStartTimeKey[] = "OVLevelStartTime";
constexpr char kLevelStartLevelKey[] = "OVLevelStartLevel";

constexpr char kLevelStart[] = "SDK_Level_Start";
constexpr char kLevelWin[] = "SDK_Level_Win";
constexpr char kLevelLose[] = "SDK_Level_Lose";
constexpr char kLevelRetry[] = "SDK_Level_Retry";
constexpr char kLevelExit[] = "SDK_Level_Exit";

constexpr char kLevelEnterBanner[] = "SCENE_BANNER_LEVEL_ENTER";
constexpr char kFacebookManager[] = "OVFacebookManager";

constexpr char kLevelTimeKey[] = "w_level_time";
// Where the caller may give the level progress, first found wins.
constexpr const char* kProgressKeys[] = {"level_progress", "w_level_progress", "levelProgress"};

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

void sceneLog(const char* format, const auto&... args) {
  KVLogUtils::info(KVLogTagAPI, format, args...);
}

// The caller's properties as a dictionary: a dictionary as it is, a text holding a JSON object
// parsed; anything else is left out (with a warning, except none at all).
std::optional<Json> callerProperties(const Json& properties) {
  if (properties.is_null()) return std::nullopt;
  if (properties.is_object()) return properties;
  if (properties.is_string()) {
    std::optional<Json> parsed =
        KVJSONUtils::objectFromJSONString(properties.get_ref<const std::string&>());
    if (parsed && parsed->is_object()) return parsed;
  }
  KVLogUtils::warning(KVLogTagAPI, "[UserScene] properties are not a JSON object, ignored: %@",
                      properties);
  return std::nullopt;
}

// The interstitial a scene triggers by itself; none for most standard scenes.
std::optional<std::string> interstitialTrigger(const std::string& scene,
                                               const std::optional<std::string>& normalized) {
  const auto scenes = OVInterstitialScenes::allInterstitialScenes();
  if (std::find(scenes.begin(), scenes.end(), scene) != scenes.end()) return scene;
  if (normalized == kLevelRetry) return std::string(SCENE_INTER_LEVEL_RETRY);
  if (!scene.empty() && !normalized) return scene;  // a custom scene: the manager's rules decide
  return std::nullopt;
}

// The level time of the level events, whole seconds: "w_level_time" when it is a number, with
// negative values and NaN as 0 and the fraction dropped; a time past the 64-bit range saturates.
int64_t levelTimeSeconds(const Json& properties) {
  const Json* value = KVJSONUtils::member(properties, kLevelTimeKey);
  if (!value || !(value->is_number() || value->is_boolean())) return 0;
  const double seconds = KVJSONUtils::safeDoubleFromDictionary(properties, kLevelTimeKey);
  if (std::isnan(seconds) || seconds <= 0) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (seconds >= kLimit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(seconds);
}

// The level progress of the level events, 0…100: the first key present, when a number or text.
// Read before "w_level_progress" gets its default, so that a progress the caller gave under the
// third key is not hidden by that default.
int64_t levelProgress(const Json& properties) {
  for (const char* key : kProgressKeys) {
    const Json* value = KVJSONUtils::member(properties, key);
    if (!value) continue;
    if (!(value->is_number() || value->is_boolean() || value->is_string())) return 0;
    return std::clamp<int64_t>(KVJSONUtils::safeIntegerFromDictionary(properties, key), 0, 100);
  }
  return 0;
}

// The game started a level: an interstitial still waiting to show would land inside it.
void cancelPendingInterstitial() {
  const std::optional<std::string> sdkType = OrvaneSDKPublic::sharedInstance().activeSDKType();
  if (sdkType == "IS") {
    if (auto manager = OVInterstitialManager::existing()) manager->cancelPendingShow();
  } else if (sdkType == "MAX") {
    if (auto manager = OrvaneMAXInterstitialManager::existing()) manager->cancelPendingShow();
  }
}

void trackFacebookLevelWin(int64_t level) {
  const std::optional<Json> answer = platform::ClassRegistry::shared().call(
      kFacebookManager, "+trackConfiguredLevelWinEvent:", {Json(level)});
  if (!answer) {
    KVLogUtils::warning(KVLogTagAPI,
                        "[UserScene] OVFacebookManager unavailable, Facebook level-win event "
                        "skipped: level=%ld",
                        level);
  }
}

void reportLevelEvents(const std::string& event, int64_t level, const Json& properties,
                       int64_t progress) {
  const bool start = event == kLevelStart;
  const bool win = event == kLevelWin;
  const bool lose = event == kLevelLose;
  if (!start && !win && !lose) return;
  const int64_t time = levelTimeSeconds(properties);
  OrvaneSDKPublic& facade = OrvaneSDKPublic::sharedInstance();
  if (start) {
    const Json parameters = {{"level_id", level}};
    facade.reportEventWithName("level_start", parameters);
    OrvaneMAXManager::trackAppLovinEvent("level_start", parameters);
  } else if (win) {
    const Json parameters = {{"level_id", level}, {"level_time", time}};
    facade.reportEventWithName("level_win", parameters);
    trackFacebookLevelWin(level);
    OVAdjustManager::sharedManager().trackConfiguredLevelWinEvent(level);
    OVFirebaseManager::shareFirebaseManager().reportConfiguredFirebaseEventForLevelWin(level);
    OrvaneMAXManager::trackAppLovinEvent("level_complete", parameters);
  } else {
    facade.reportEventWithName(
        "level_lose", {{"level_id", level}, {"level_time", time}, {"level_progress", progress}});
  }
}

}  // namespace

void OrvaneSDKPublic::SetUserScene(const std::string& scene, int64_t level,
                                   const Json& properties) {
  ORVANE_ASSERT_MAIN_THREAD();
  const double now = platform::Clock::nowSeconds();
  sceneLog("[UserScene] scene=%@ level=%ld", scene, level);

  Json eventProperties = {{"level", level}, {"w_level_id", level}};
  OVThinkingManager::sharedManager().thinkingUpdateCommonEventPropertiesWithLevelId(
      Json(level), std::nullopt, std::nullopt);
  defaults().setDouble(now, kLastBehaviorTimeKey);
  defaults().setInteger(level, kCurrentLevelKey);
  OVBannerSceneManager::sharedManager().updateCurrentLevel(level);

  const std::optional<Json> given = callerProperties(properties);
  if (given) {
    for (const auto& [key, value] : given->items()) eventProperties[key] = value;
  }
  const auto givenHas = [&given](const char* key) { return given && given->contains(key); };

  const std::optional<std::string> normalized = OVNormalizedStandardUserScene(scene);
  if (const auto trigger = interstitialTrigger(scene, normalized)) {
    platform::dispatch::mainQueue().async([trigger = *trigger, level] {
      defaults().setInteger(level, kCurrentLevelKey);
      sceneLog("[UserScene] interstitial trigger: scene=%@ level=%ld", trigger, level);
      if (auto facade = OrvaneSDKPublic::sharedUnlessTearingDown()) {
        facade->showInterstitialForScene(trigger);
      }
    });
  }
  const std::string event = normalized.value_or(scene);

  // In the level or out of it.
  if (event == kLevelStart) {
    defaults().setBool(true, kInLevelKey);
    defaults().setDouble(now, kLastBehaviorTimeKey);
    cancelPendingInterstitial();
  } else if (event == kLevelWin || event == kLevelLose || event == kLevelExit) {
    defaults().setBool(false, kInLevelKey);
  }

  const int64_t progress = levelProgress(eventProperties);

  // The level's play time: from its start, when that start was of this level number.
  if (event == kLevelStart) {
    defaults().setDouble(now, kLevelStartTimeKey);
    defaults().setInteger(level, kLevelStartLevelKey);
    if (!givenHas(kLevelTimeKey)) eventProperties[kLevelTimeKey] = 0;
  } else {
    const double startTime = defaults().doubleForKey(kLevelStartTimeKey);
    if (startTime > 0 && defaults().integerForKey(kLevelStartLevelKey) == level) {
      eventProperties[kLevelTimeKey] = std::max(now - startTime, 0.0);
    } else if (!givenHas(kLevelTimeKey)) {
      eventProperties[kLevelTimeKey] = 0;
    }
    if (event == kLevelLose && !givenHas("w_level_progress")) {
      eventProperties["w_level_progress"] = 0;
    }
  }

  reportLevelEvents(event, level, eventProperties, progress);

  if (event == kLevelStart) {
    const OVBannerPosition position =
        OVBannerSceneManager::sharedManager().getBannerPositionForScene(kLevelEnterBanner);
    platform::dispatch::mainQueue().async([position] {
      if (auto facade = OrvaneSDKPublic::sharedUnlessTearingDown()) {
        facade->showBannerAd(kLevelEnterBanner, position, true);
      }
    });
  } else if (event == kLevelExit || event == kLevelWin) {
    platform::dispatch::mainQueue().async([] {
      if (auto facade = OrvaneSDKPublic::sharedUnlessTearingDown()) {
        facade->hideBannerForScene(kLevelEnterBanner);
      }
    });
  }

  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(event, eventProperties);
}

bool OrvaneSDKPublic::shouldTriggerInterstitialForScene(const std::string& scene, int64_t level) {
  if (scene.empty()) return false;
  const KVAdScene number = KVAdStrategyManager::sceneFromName(scene);
  const bool answer = KVAdStrategyManager::sharedManager().shouldShowAdForScene(number, level, 0);
  sceneLog("[UserScene] interstitial gate: scene=%@ (%ld) level=%ld -> %@", scene, number, level,
           answer ? "YES" : "NO");
  return answer;
}

}  // namespace orvane
