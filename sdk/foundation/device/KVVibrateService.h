#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/system/HapticEngine.h"
#include "sdk/foundation/device/KVVibrateConfig.h"

namespace orvane {

// The game's haptic feedback: single buzzes, buzzes repeated at an interval and timed patterns.
// Each accepted request is a run with an id that can be cancelled, paused, resumed and asked
// for its status. Buzzes with a duration play as one Core Haptics continuous event where the
// hardware can; otherwise, and for every step of a pattern, the feedback generators play. Logs
// under the AD tag.
//
// Runs are dispatched on the serial "com.orvanesdk.vibrate" queue; every haptic, generator,
// progress and completion call and every step timer runs on the main queue. The run table is
// guarded by one lock. Each run has one step chain: a resume starts a new chain and the old
// one's pending step, when it fires, does nothing.
class KVVibrateService : public std::enable_shared_from_this<KVVibrateService>,
                         public platform::SharedInstance<KVVibrateService> {
 public:
  // The run's id and the repetitions done so far.
  using Progress = std::function<void(const std::string& vibrateId, int64_t count)>;
  using Completion = std::function<void(const KVVibrateResult& result)>;

  static constexpr const char* kErrorDomain = "com.orvanesdk.vibrate";
  static constexpr int64_t kErrorNoConfig = -1000;
  static constexpr int64_t kErrorInvalidConfig = -1001;
  static constexpr int64_t kErrorNotSupported = -1002;
  static constexpr int64_t kErrorNoCoreHaptics = -1100;

  // Run states.
  static constexpr int64_t kStateRunning = 0;
  static constexpr int64_t kStatePaused = 1;
  static constexpr int64_t kStateCancelled = 2;

  explicit KVVibrateService(Key);
  ~KVVibrateService();
  static KVVibrateService& sharedService() { return ref(); }

  // Starts a run; the answer says only whether it started. A refusal also reaches the
  // completion at once, on the caller's thread.
  KVVibrateResult vibrateWithConfig(
      const std::optional<KVVibrateConfig>& config, Progress progress,
      Completion completion);  // vibrateWithConfig:progress:completion:
  KVVibrateResult vibrateWithConfig(const std::optional<KVVibrateConfig>& config,
                                    Completion completion = {});  // vibrateWithConfig:completion:
  KVVibrateResult vibrateWithDuration(
      double duration, Completion completion = {});  // vibrateWithDuration:completion:
  KVVibrateResult vibrateWithType(
      KVVibrateType type, KVVibrateIntensity intensity,
      Completion completion = {});  // vibrateWithType:intensity:completion:
  KVVibrateResult vibrateWithPattern(
      std::vector<double> pattern, int64_t repeatCount,
      Completion completion = {});  // vibrateWithPattern:repeatCount:completion:
  KVVibrateResult vibrateSuccess(Completion completion = {});    // vibrateSuccess:
  KVVibrateResult vibrateWarning(Completion completion = {});    // vibrateWarning:
  KVVibrateResult vibrateError(Completion completion = {});      // vibrateError:
  KVVibrateResult vibrateSelection(Completion completion = {});  // vibrateSelection:
  KVVibrateResult vibrateImpact(Completion completion = {});     // vibrateImpact:

  // Run control: each answers false, changing nothing, for an unknown id or a run in the wrong
  // state. Cancelling calls no completion.
  bool cancelVibrateWithId(const std::string& vibrateId);  // cancelVibrateWithId:
  int64_t cancelAllVibrations();                           // the pending runs cancelled
  bool pauseVibrateWithId(const std::string& vibrateId);   // pauseVibrateWithId:
  bool resumeVibrateWithId(const std::string& vibrateId);  // resumeVibrateWithId:
  // "运行中", "已暂停", "已取消", "不存在", "未知状态"; none without an id.
  std::optional<std::string> getVibrateStatus(
      const std::optional<std::string>& vibrateId) const;  // getVibrateStatus:

  bool isVibrateSupported() const { return true; }
  bool isHapticFeedbackSupported() const;
  // Runs with a step timer.
  int64_t activeVibrationsCount() const;
  std::string description() const;

  // Steps, main thread only.
  // The generator feedback of a type (the intensity matters only for type 4).
  void performVibrateWithType(KVVibrateType type,
                              KVVibrateIntensity intensity);  // performVibrateWithType:intensity:
  // One continuous Core Haptics event of the config's duration; false (logged) when anything on
  // the way fails, so the caller plays the generators instead.
  bool playPreciseHapticForVibrateId(
      const std::string& vibrateId,
      const KVVibrateConfig& config);  // playPreciseHapticForVibrateId:config:
  bool prepareHapticEngineIfNeeded(
      std::optional<Error>* error = nullptr);  // prepareHapticEngineIfNeeded:
  void stopPreciseHapticForVibrateId(
      const std::string& vibrateId);  // stopPreciseHapticForVibrateId:

 private:
  struct Run {
    KVVibrateConfig config;
    int64_t count = 0;
    int64_t state = kStateRunning;
    uint64_t chain = 0;
    Progress progress;
    Completion completion;
    // The run's last step timer; the entry stays until the run ends, as the pending mark.
    std::optional<platform::dispatch::Timer> timer;
  };
  // What a step needs of its run, copied under the lock.
  struct Step {
    KVVibrateConfig config;
    int64_t count = 0;
    Progress progress;
  };

  static std::string makeVibrateId();
  void makeGenerators();
  void dispatchRun(const std::string& id, uint64_t chain);
  // The run as a step of `chain` sees it: none when it ended, moved to another chain or is not
  // running. `countRepetition` adds one repetition first.
  std::optional<Step> stepOf(const std::string& id, uint64_t chain, bool countRepetition);
  bool stillCurrent(const std::string& id, uint64_t chain) const;
  void singleStep(const std::string& id, uint64_t chain);
  void repeatStep(const std::string& id, uint64_t chain);
  void patternStep(const std::string& id, uint64_t chain, size_t step);
  // Plays one buzz: the precise haptic, else the type's feedback.
  void buzz(const std::string& id, const KVVibrateConfig& config);
  // Arms the run's step timer on the main queue; the handler runs on the main queue.
  void schedule(const std::string& id, uint64_t chain, double seconds,
                std::function<void(KVVibrateService&)> next);
  void completeVibrateWithId(const std::string& id);  // completeVibrateWithId:completion:
  // Stops the players of these runs on the main thread.
  void stopPlayers(std::vector<std::string> ids);

  platform::dispatch::Queue vibrateQueue_;

  mutable std::mutex mutex_;  // guards runs_
  std::map<std::string, Run> runs_;
  uint64_t nextChain_ = 0;

  // Main thread only.
  std::unique_ptr<platform::ImpactFeedbackGenerator> lightImpact_;
  std::unique_ptr<platform::ImpactFeedbackGenerator> mediumImpact_;
  std::unique_ptr<platform::ImpactFeedbackGenerator> heavyImpact_;
  std::unique_ptr<platform::SelectionFeedbackGenerator> selection_;
  std::unique_ptr<platform::NotificationFeedbackGenerator> notification_;
  std::shared_ptr<platform::HapticEngine> hapticEngine_;
  std::map<std::string, std::shared_ptr<platform::HapticPatternPlayer>> activeHapticPlayers_;
};

}  // namespace orvane
