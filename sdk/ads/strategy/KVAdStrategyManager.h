#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/ads/strategy/KVAdScene.h"
#include "sdk/ads/strategy/KVAdSceneStrategy.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"

namespace orvane {

// The process-wide store of the ad strategies the server hands out per scene. It keeps one scene
// strategy per scene number, and each also by its name, so that two names outside the number
// table (which share number 1) never answer for each other: a lookup by name answers only from
// the strategy of that name. It chooses a scene's enabled strategy and flattens its conditions,
// decides from the stored show records whether an ad may show now, records shows, and extracts
// the start-up switches (scene "SCENE_SDK_CONFIG") for KVSDKStartupConfigManager.
//
// Until the first successful answer the store holds the built-in start-up strategy. The launch
// is counted once per process, when the manager is created. One mutex guards the store and the
// show records, so any thread may call; the start-up switch store is written outside it.
class KVAdStrategyManager : public std::enable_shared_from_this<KVAdStrategyManager>,
                            public platform::SharedInstance<KVAdStrategyManager> {
 public:
  // The decision and the scene's conditions (none when it has no enabled strategy).
  using LevelBehaviorCompletion =
      std::function<void(bool shouldShow, const std::optional<Json>& conditions)>;
  using SceneStrategies = std::map<KVAdScene, std::shared_ptr<const KVAdSceneStrategy>>;

  explicit KVAdStrategyManager(Key);
  static KVAdStrategyManager& sharedManager();

  static KVAdScene sceneFromName(const std::optional<std::string>& name);  // sceneFromName:
  std::string sceneNameForScene(KVAdScene scene) const;                    // sceneNameForScene:

  // The conditions of the enabled strategy of the scene of that name, as one dictionary; none when
  // no stored strategy has that name or none of its strategies is enabled.
  std::optional<Json> getEnabledStrategyConditionsForSceneName(
      const std::optional<std::string>& name) const;  // getEnabledStrategyConditionsForSceneName:
  // The same for the table name of a number; none for a number without one.
  std::optional<Json> getConditionForScene(KVAdScene scene) const;  // getConditionForScene:

  // No strategy stored under the number, or none enabled or disabled explicitly, counts as
  // enabled; only a scene with a disabled (0) and no enabled (1) strategy is off.
  bool isAdEnabledForScene(KVAdScene scene) const;  // isAdEnabledForScene:

  // Whether an ad may show in the scene now, from its conditions and the show records stored
  // under its number. `userLevel` is not used.
  bool shouldShowAdForScene(KVAdScene scene, int64_t userLevel,
                            double onlineTime);  // shouldShowAdForScene:userLevel:onlineTime:
  // The same test for the strategy of that name only (none of that name: no), with the show
  // records of its number; for scenes outside the number table.
  bool shouldShowAdForSceneName(const std::optional<std::string>& name, int64_t userLevel,
                                double onlineTime);
  // The test and the conditions, handed to `completion` before returning.
  void reportLevelBehavior(KVAdScene scene, int64_t level, double onlineTime,
                           const LevelBehaviorCompletion&
                               completion);  // reportLevelBehavior:level:onlineTime:completion:

  void updateAdShowRecord(KVAdScene scene, int64_t level);  // updateAdShowRecord:level:
  void updateAdShowRecord(KVAdScene scene) { updateAdShowRecord(scene, 0); }

  // Replaces every stored strategy, the built-in start-up one included, by those of a successful
  // answer; none or a refused answer leaves the store as it is.
  void updateStrategiesFromResponse(
      const std::optional<KVAdStrategyResponse>& response);  // updateStrategiesFromResponse:

  // The start-up record from the strategies of "SCENE_SDK_CONFIG", else the manager's defaults;
  // stored in KVSDKStartupConfigManager on every call. None only when no record can be built
  // from what the strategies carry (the switch store then applies its own defaults).
  std::optional<KVSDKStartupConfig> getSDKStartupConfig();
  // The same record without storing it.
  std::optional<KVSDKStartupConfig> currentSDKStartupConfig() const;
  // getSDKStartupConfig, logged.
  void applySDKStartupConfiguration();
  // A record goes to the switch store; none makes it store its own defaults.
  void applySDKStartupConfig(
      const std::optional<KVSDKStartupConfig>& config) const;  // applySDKStartupConfig:
  // The manager's built-in defaults (not the record's own).
  static KVSDKStartupConfig getDefaultSDKStartupConfig();

  // Offered, though nothing in the system calls them.
  void initializeAdStrategy();
  // The local fallback scenes of the bundle's configuration ("ad_strategy_config" → "scenes").
  void loadStrategyFromConfig();
  // Counts the launch once per process (see KVAdStrategyShowRecords::countLaunch).
  void initializeUserBehaviorData();

  SceneStrategies sceneStrategies() const;
  Json adShowRecords() const { return Json::object(); }     // kept empty
  Json userBehaviorData() const { return Json::object(); }  // kept empty
  double appInstallTime() const;
  int64_t appLaunchCount() const;

 private:
  void initializeDefaultStrategies();
  void storeLocked(const KVAdSceneStrategy& scene);
  const KVAdSceneStrategy* byNameLocked(const std::string& name) const;
  const KVAdSceneStrategy* byNumberLocked(KVAdScene scene) const;
  // The flattened conditions of the strategy of that name; none for "" or no such strategy.
  std::optional<Json> conditionsLocked(const std::string& name) const;
  std::optional<KVSDKStartupConfig> startupConfigLocked() const;
  // The show test over one stored strategy (or none) and the records of `number`.
  bool shouldShowLocked(const KVAdSceneStrategy* scene, const std::optional<Json>& conditions,
                        KVAdScene number, const std::string& label, double onlineTime) const;

  mutable std::mutex mutex_;
  SceneStrategies byNumber_;
  std::map<std::string, std::shared_ptr<const KVAdSceneStrategy>> byName_;
  double appInstallTime_ = 0;
  int64_t appLaunchCount_ = 0;
  bool launchCounted_ = false;
};

}  // namespace orvane
