#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/ads/strategy/KVAdScene.h"

namespace orvane {

// The per-scene settings of native ads (enabled, position, wait time, show count, cooldown,
// priority), scene name → settings dictionary. The facade shows a scene's native ad only when the
// scene is enabled here, at the position and after the wait time given here.
//
// The store is empty until a fetch or a parse fills it, and each fills it anew; until then every
// scene reads as disabled. The fetch takes the enabled-strategy conditions of the strategy
// manager's scene 7 ("SCENE_NATIVE_SETTLEMENT") and scene 15 ("SCENE_NATIVE_SETTLEMENT2"). The
// manager's name table gives 15 no name, so its conditions are never found and the second entry
// stays empty. One mutex guards the store; any thread may call.
class OVNativeStrategyParser : public std::enable_shared_from_this<OVNativeStrategyParser>,
                               public platform::SharedInstance<OVNativeStrategyParser> {
 public:
  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  static constexpr const char* kErrorDomain = "OVNativeStrategyParser";
  static constexpr int64_t kErrorStrategyManagerUnavailable = -1001;
  static constexpr int64_t kErrorParseFailed = -1002;

  static constexpr KVAdScene kNativeSettlementScene = 7;
  static constexpr KVAdScene kNativeSettlement2Scene = 15;
  static constexpr const char* kNativeSettlement = "SCENE_NATIVE_SETTLEMENT";
  static constexpr const char* kNativeSettlement2 = "SCENE_NATIVE_SETTLEMENT2";

  static constexpr const char* kDefaultPosition = "bottom";
  static constexpr int64_t kDefaultWaitTime = 0;
  static constexpr int64_t kDefaultMaxShowCount = 1;
  static constexpr int64_t kDefaultCooldownTime = 0;
  static constexpr int64_t kDefaultPriority = 1;

  explicit OVNativeStrategyParser(Key) {}
  static OVNativeStrategyParser& sharedParser();

  // Fills the store from the strategy manager, then calls `completion` before returning: (true,
  // none), or (false, -1001) when the manager is gone (the process is going down). Without a
  // completion nothing is done.
  void fetchAndParseNativeStrategyWithCompletion(
      const Completion& completion);  // fetchAndParseNativeStrategyWithCompletion:

  // Scene name → settings. False, store unchanged, for anything but an object; otherwise the
  // store becomes the entries whose settings are valid (the others are logged and skipped).
  // Valid settings are an object holding "enabled" (any value) whose "position", where present,
  // is a text and whose "wait_time", "max_show_count", "cooldown_time" and "priority", where
  // present, are numbers (a text number is refused).
  bool parseNativeStrategy(const Json& strategies);  // parseNativeStrategy:

  // Readers: a missing or empty name, or a scene not in the store, gives the default.
  bool isNativeEnabledForScene(
      const std::optional<std::string>& scene) const;  // isNativeEnabledForScene:
  // "bottom" also for an empty position.
  std::string getNativePositionForScene(
      const std::optional<std::string>& scene) const;  // getNativePositionForScene:
  int64_t getNativeWaitTimeForScene(
      const std::optional<std::string>& scene) const;  // getNativeWaitTimeForScene: seconds
  int64_t getNativeMaxShowCountForScene(
      const std::optional<std::string>& scene) const;  // getNativeMaxShowCountForScene:
  int64_t getNativeCooldownTimeForScene(
      const std::optional<std::string>& scene) const;  // getNativeCooldownTimeForScene: seconds
  int64_t getNativePriorityForScene(
      const std::optional<std::string>& scene) const;  // getNativePriorityForScene:

  void clearAllStrategies();
  // A copy of the store.
  Json getAllNativeStrategies() const;

 private:
  // The value under `key` of the scene's settings; none when either is missing.
  std::optional<Json> settingValue(const std::optional<std::string>& scene, const char* key) const;
  int64_t integerSetting(const std::optional<std::string>& scene, const char* key,
                         int64_t defaultValue) const;

  mutable std::mutex mutex_;
  Json nativeStrategies_ = Json::object();
};

}  // namespace orvane
