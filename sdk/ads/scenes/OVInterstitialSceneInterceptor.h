#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/DateFormat.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/ads/scenes/OVInterstitialInterceptReason.h"

namespace orvane {

// The pacing gate in front of every interstitial show. For each request the managers ask
// whether the scene must be blocked, and they tell it when a show really happened. One global
// rule (a cooldown after any interstitial, from the start-up switches) and the scene's strategy
// conditions (minimum level, time between shows, daily limit, triggers and levels between shows,
// idle time since the last touch) decide; the counters live in the standard user-defaults store
// under per-scene keys "<prefix>_<scene>".
//
// Trigger indexes and last-show levels start again at every launch; daily counts at every new
// calendar day in the device's time zone. Main thread only.
class OVInterstitialSceneInterceptor
    : public std::enable_shared_from_this<OVInterstitialSceneInterceptor>,
      public platform::SharedInstance<OVInterstitialSceneInterceptor> {
 public:
  using Scene = std::optional<std::string>;

  explicit OVInterstitialSceneInterceptor(Key);
  static OVInterstitialSceneInterceptor& sharedInterceptor();

  // Installs the touch hook (OVInterstitialTouchHook) once per process run; the ads area's
  // registration runs it.
  static void load();

  // YES blocks. `reason` (when given) receives the reason, none when the scene passes.
  bool shouldInterceptScene(const Scene& scene, int64_t currentLevel,
                            std::optional<OVInterstitialInterceptReason>*
                                reason);  // shouldInterceptScene:currentLevel:reason:
  // At the stored current level, without a reason.
  bool shouldInterceptScene(const Scene& scene);  // shouldInterceptScene:

  void recordSceneTrigger(const Scene& scene, int64_t level);  // recordSceneTrigger:level:
  void recordSceneShow(const Scene& scene);                    // recordSceneShow:

  int64_t getTodayShowCount(const Scene& scene);                     // getTodayShowCount:
  std::optional<int64_t> getLastShowTime(const Scene& scene) const;  // wall ms; getLastShowTime:
  bool isWithinInterval(const Scene& scene,
                        double minimumInterval) const;  // isWithinInterval:minimumInterval:
  bool isExceedingDailyLimit(const Scene& scene,
                             int64_t dailyLimit);          // isExceedingDailyLimit:dailyLimit:
  bool isWithinMinimumInterval(const Scene& scene) const;  // isWithinMinimumInterval:
  bool isExceedingDailyLimit(const Scene& scene);          // isExceedingDailyLimit:

  void checkAndResetDailyCountIfNeeded();
  void resetDailyCounters();
  void resetSessionTriggerCounters();
  void resetSceneRecord(const Scene& scene);  // resetSceneRecord:
  void resetAllSceneRecords();

  // Runs the full decision at the stored level (with its side effects) and describes the scene.
  Json getSceneInterceptInfo(const Scene& scene);  // getSceneInterceptInfo:

  bool interceptorEnabled() const { return interceptorEnabled_; }
  double minimumShowInterval() const { return minimumShowInterval_; }
  int64_t maxDailyShows() const { return maxDailyShows_; }
  void setInterceptorEnabled(bool enabled);
  void setMinimumShowInterval(double seconds);
  void setMaxDailyShows(int64_t count);

  // The level of the latest unsettled trigger of each scene.
  const std::map<std::string, int64_t>& pendingTriggerLevels() const {
    return pendingTriggerLevels_;
  }

  // The per-scene key "<prefix>_<scene>".
  static std::string sceneKey(const char* prefix, const std::string& scene);

 private:
  // Moves the scene's pending trigger level, when there is one, to its last-trigger-level key.
  void settle(const std::string& scene);
  bool block(const std::string& scene, const char* why,
             std::optional<OVInterstitialInterceptReason>* reason);
  bool decide(const std::string& scene, int64_t level,
              std::optional<OVInterstitialInterceptReason>* reason);

  bool interceptorEnabled_ = true;
  double minimumShowInterval_ = 30.0;
  int64_t maxDailyShows_ = 10;
  platform::DateFormat dateFormatter_;
  std::map<std::string, int64_t> pendingTriggerLevels_;
};

}  // namespace orvane
