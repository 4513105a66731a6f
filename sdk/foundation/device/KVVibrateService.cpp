/*
 * Runs vibration requests as chains of short steps that hop between a serial queue, the main
 * thread and one-shot timers. A start checks the config, stores a run under a fresh id and posts
 * dispatchRun, which picks the step function by mode. Steps play feedback on the main thread, then
 * schedule() arms the next one or completeVibrateWithId ends the run. The run table is shared
 * between threads under mutex_, while the haptic engine and players are used on the main thread
 * without it. A start or resume takes a new chain number, and steps with an outdated number quit.
 */
#include "sdk/foundation/device/KVVibrateService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::dispatch::mainQueue;

constexpr KVLogTag kTag = KVLogTagAd;
// A step never waits longer than this (seconds), so no length overflows the clock.
constexpr double kLongestStep = 1e9;

platform::dispatch::Duration stepDelay(double seconds) {
  // Written as a negated test so that NaN also ends up as zero, along with 0 and negative values.
  if (!(seconds > 0)) return platform::dispatch::Duration::zero();
  // The cap is applied while the value is still a double, before the cast could overflow. 1e9
  // seconds is 1e18 ns, under the signed 64-bit limit of about 9.2e18.
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(std::min(seconds, kLongestStep)));
}

// Runs `task` now on the main thread, else posts it there.
void onMain(platform::dispatch::Task task) {
  if (platform::dispatch::isMainThread()) {
    task();
  } else {
    mainQueue().async(std::move(task));
  }
}

std::string errorText(const std::optional<Error>& error) {
  return error ? error->localizedDescription() : std::string("(null)");
}

}  // namespace

KVVibrateService::KVVibrateService(Key)
    : vibrateQueue_(platform::dispatch::Queue::serial("com.orvanesdk.vibrate")) {
  makeGenerators();
  KVLogUtils::info(kTag, "KVVibrateService initialized");
}

KVVibrateService::~KVVibrateService() {
  // The runs' timers cancel as they go.
  std::lock_guard lock(mutex_);
  runs_.clear();
}

void KVVibrateService::makeGenerators() {
  lightImpact_ =
      std::make_unique<platform::ImpactFeedbackGenerator>(platform::ImpactFeedbackStyle::Light);
  mediumImpact_ =
      std::make_unique<platform::ImpactFeedbackGenerator>(platform::ImpactFeedbackStyle::Medium);
  heavyImpact_ =
      std::make_unique<platform::ImpactFeedbackGenerator>(platform::ImpactFeedbackStyle::Heavy);
  selection_ = std::make_unique<platform::SelectionFeedbackGenerator>();
  notification_ = std::make_unique<platform::NotificationFeedbackGenerator>();
  lightImpact_->prepare();
  mediumImpact_->prepare();
  heavyImpact_->prepare();
  selection_->prepare();
  notification_->prepare();
}

std::string KVVibrateService::makeVibrateId() {
  // Whole seconds: 1700000000123 ms gives 1700000000. The UUID is what keeps ids made within the
  // same second apart.
  const int64_t seconds = platform::Clock::nowMillis() / 1000;
  return format("vibrate_%@_%ld", platform::UUID::make(), seconds);
}

// MARK: - Starting

KVVibrateResult KVVibrateService::vibrateWithConfig(const std::optional<KVVibrateConfig>& config,
                                                    Progress progress, Completion completion) {
  // Refusals call the completion right here on the caller's thread, before the function returns,
  // and no run is stored. An accepted run instead has its completion posted to the main queue
  // later.
  auto refuse = [&](int64_t code, const char* message) {
    auto result = KVVibrateResult::failureWithCode(code, message);
    if (completion) completion(result);
    return result;
  };
  if (!config) {
    KVLogUtils::error(kTag, "Vibrate failed: config is nil");
    return refuse(kErrorNoConfig, "震动配置不能为空");
  }
  if (!config->isValid()) {
    KVLogUtils::error(kTag, "Vibrate failed: invalid config %@", config->description());
    return refuse(kErrorInvalidConfig, "震动配置无效");
  }
  if (!isVibrateSupported()) {
    KVLogUtils::warning(kTag, "Vibrate failed: device not supported");
    return refuse(kErrorNotSupported, "设备不支持震动");
  }

  const std::string id = makeVibrateId();
  KVLogUtils::info(kTag, "Starting vibration with ID: %@, config: %@", id, config->text());
  uint64_t chain = 0;
  {
    // The run is stored before the queue hears of it, since dispatchRun quits when it finds no run
    // under the id.
    std::lock_guard lock(mutex_);
    chain = ++nextChain_;
    Run run;
    run.config = *config;
    run.chain = chain;
    run.progress = std::move(progress);
    run.completion = std::move(completion);
    runs_[id] = std::move(run);
  }
  // Holding the service weakly lets it be destroyed while steps are still queued; such a step then
  // does nothing.
  vibrateQueue_.async([weak = weak_from_this(), id, chain] {
    if (auto self = weak.lock()) self->dispatchRun(id, chain);
  });
  return KVVibrateResult::successWithVibrateId(id);
}

KVVibrateResult KVVibrateService::vibrateWithConfig(const std::optional<KVVibrateConfig>& config,
                                                    Completion completion) {
  return vibrateWithConfig(config, Progress(), std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateWithDuration(double duration, Completion completion) {
  return vibrateWithConfig(KVVibrateConfig::configWithDuration(duration), std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateWithType(KVVibrateType type, KVVibrateIntensity intensity,
                                                  Completion completion) {
  // With no duration set, type light (0) is refused by isValid(), and other types play through the
  // feedback generators and complete right after that one step.
  return vibrateWithConfig(KVVibrateConfig::configWithType(type, intensity), std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateWithPattern(std::vector<double> pattern,
                                                     int64_t repeatCount, Completion completion) {
  return vibrateWithConfig(KVVibrateConfig::configWithPattern(std::move(pattern), repeatCount),
                           std::move(completion));
}

// This and the four shorthands below use types other than 0, so they pass isValid() without a
// duration. Of their intensities, the impact one alone changes what is played, as
// performVibrateWithType reads the intensity just for that type.
KVVibrateResult KVVibrateService::vibrateSuccess(Completion completion) {
  return vibrateWithType(KVVibrateTypeSuccess, KVVibrateIntensityMedium, std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateWarning(Completion completion) {
  return vibrateWithType(KVVibrateTypeWarning, KVVibrateIntensityMedium, std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateError(Completion completion) {
  return vibrateWithType(KVVibrateTypeError, KVVibrateIntensityStrong, std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateSelection(Completion completion) {
  return vibrateWithType(KVVibrateTypeSelection, KVVibrateIntensityLight, std::move(completion));
}

KVVibrateResult KVVibrateService::vibrateImpact(Completion completion) {
  return vibrateWithType(KVVibrateTypeImpact, KVVibrateIntensityMedium, std::move(completion));
}

// MARK: - Steps

void KVVibrateService::dispatchRun(const std::string& id, uint64_t chain) {
  ORVANE_ASSERT_ON_QUEUE(vibrateQueue_);
  KVVibrateMode mode = -1;
  {
    std::lock_guard lock(mutex_);
    auto found = runs_.find(id);
    if (found == runs_.end() || found->second.chain != chain) return;
    mode = found->second.config.mode;
  }
  switch (mode) {
    case KVVibrateModeSingle:
      // singleStep asserts the main thread, so it is posted there; the other two step functions
      // hop over by themselves.
      mainQueue().async([weak = weak_from_this(), id, chain] {
        if (auto self = weak.lock()) self->singleStep(id, chain);
      });
      break;
    case KVVibrateModeRepeat:
      repeatStep(id, chain);
      break;
    case KVVibrateModePattern:
      patternStep(id, chain, 0);
      break;
    default:
      break;
  }
}

// Admits one step of a run: the run must still exist, have the same chain and be running. Copies
// are returned, so the caller plays feedback and calls progress with the mutex released. This is
// where a pause takes hold: the pending step gets nothing and the chain ends.
std::optional<KVVibrateService::Step> KVVibrateService::stepOf(const std::string& id,
                                                               uint64_t chain,
                                                               bool countRepetition) {
  std::lock_guard lock(mutex_);
  auto found = runs_.find(id);
  if (found == runs_.end()) return std::nullopt;
  Run& run = found->second;
  if (run.chain != chain || run.state != kStateRunning) return std::nullopt;
  // Counted after the checks, so a paused or outdated step doesn't use up a repetition. The count
  // lives in the run and thus survives a pause.
  if (countRepetition) ++run.count;
  return Step{run.config, run.count, run.progress};
}

// Checks the chain but not the state, so work that stepOf already admitted still goes through
// after a pause.
bool KVVibrateService::stillCurrent(const std::string& id, uint64_t chain) const {
  std::lock_guard lock(mutex_);
  auto found = runs_.find(id);
  return found != runs_.end() && found->second.chain == chain;
}

void KVVibrateService::buzz(const std::string& id, const KVVibrateConfig& config) {
  // The precise path answers false without a duration, without Core Haptics or when one of its own
  // stages fails; the feedback generators then take over.
  if (!playPreciseHapticForVibrateId(id, config)) {
    performVibrateWithType(config.type, config.intensity);
  }
}

void KVVibrateService::singleStep(const std::string& id, uint64_t chain) {
  ORVANE_ASSERT_MAIN_THREAD();
  // After a resume this plays the buzz again from the start with its full duration.
  auto step = stepOf(id, chain, false);
  if (!step) return;
  buzz(id, step->config);
  if (!(step->config.duration > 0)) {
    completeVibrateWithId(id);
    return;
  }
  // The buzz completes when its time is up, paused or not.
  schedule(id, chain, step->config.duration / 1000,
           [id](KVVibrateService& self) { self.completeVibrateWithId(id); });
}

// Reached from vibrateQueue_ for the first buzz of a chain and from a main-queue timer for later
// ones; the feedback is posted to the main queue in either case.
void KVVibrateService::repeatStep(const std::string& id, uint64_t chain) {
  auto step = stepOf(id, chain, true);
  if (!step) return;
  mainQueue().async([weak = weak_from_this(), id, chain, step = std::move(*step)] {
    auto self = weak.lock();
    // A cancel or resume can slip in between the check on entry and this posted block, so the
    // chain is checked again.
    if (!self || !self->stillCurrent(id, chain)) return;
    self->buzz(id, step.config);
    if (step.progress) step.progress(id, step.count);
    const int64_t repeatCount = step.config.repeatCount;
    // count is already 1 at the first buzz. With repeatCount 3 the third buzz completes the run;
    // with -1 the first one does, as 1 >= -1; with 0 the test is skipped and the buzzes go on.
    if (repeatCount != 0 && step.count >= repeatCount) {
      self->completeVibrateWithId(id);
      return;
    }
    // Repeat mode is valid without a duration, and the buzzes then come 1 second apart.
    const double interval = step.config.duration > 0 ? step.config.duration / 1000 : 1.0;
    self->schedule(id, chain, interval,
                   [id, chain](KVVibrateService& service) { service.repeatStep(id, chain); });
  });
}

// Walks the pattern one element per call, with a last call past the end that closes the
// repetition. {100, 50, 100} buzzes at about 0 ms, pauses at 100, buzzes at 150 and reaches the
// end at 250. A resume starts again at element 0 but keeps the repetitions already counted.
void KVVibrateService::patternStep(const std::string& id, uint64_t chain, size_t index) {
  const bool atEnd = [&] {
    std::lock_guard lock(mutex_);
    auto found = runs_.find(id);
    if (found == runs_.end() || !found->second.config.pattern) return true;
    return index >= found->second.config.pattern->size();
  }();
  auto step = stepOf(id, chain, atEnd);
  if (!step) return;
  if (!atEnd) {
    const double wait = (*step->config.pattern)[index];
    mainQueue().async([weak = weak_from_this(), id, chain, index, wait, step = std::move(*step)] {
      auto self = weak.lock();
      if (!self || !self->stillCurrent(id, chain)) return;
      // Even elements are buzzes, odd ones pauses; each is the time until the next step.
      if (index % 2 == 0) self->performVibrateWithType(step.config.type, step.config.intensity);
      self->schedule(id, chain, wait / 1000, [id, chain, index](KVVibrateService& service) {
        service.patternStep(id, chain, index + 1);
      });
    });
    return;
  }
  mainQueue().async([weak = weak_from_this(), id, chain, step = std::move(*step)] {
    auto self = weak.lock();
    if (!self || !self->stillCurrent(id, chain)) return;
    if (step.progress) step.progress(id, step.count);
    const int64_t repeatCount = step.config.repeatCount;
    // With repeatCount 2 the first pass (count 1) starts over and the second completes; a negative
    // value completes after one pass.
    if (repeatCount == 0 || step.count < repeatCount) {
      self->patternStep(id, chain, 0);
    } else {
      self->completeVibrateWithId(id);
    }
  });
}

// Arms the timer for a run's next step and stores it in the run. Cancel, pause and the active
// count look for that timer, so a run answers to them once its first schedule() is done.
void KVVibrateService::schedule(const std::string& id, uint64_t chain, double seconds,
                                std::function<void(KVVibrateService&)> next) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto timer = platform::dispatch::Timer::oneShot(
      mainQueue(), stepDelay(seconds),
      [weak = weak_from_this(), id, chain, next = std::move(next)] {
        auto self = weak.lock();
        if (self && self->stillCurrent(id, chain)) next(*self);
      });
  std::optional<platform::dispatch::Timer> former;
  {
    std::lock_guard lock(mutex_);
    auto found = runs_.find(id);
    if (found == runs_.end() || found->second.chain != chain) return;  // the new timer cancels
    former = std::exchange(found->second.timer, std::move(timer));
  }
  // A fired timer is dropped here, outside the lock.
}

void KVVibrateService::completeVibrateWithId(const std::string& id) {
  std::optional<Run> run;
  {
    std::lock_guard lock(mutex_);
    // Finding and removing the run under one lock lets a single caller through, so a completion
    // isn't called twice.
    auto found = runs_.find(id);
    if (found == runs_.end()) return;
    run = std::move(found->second);
    runs_.erase(found);
  }
  if (run->timer) run->timer->cancel();
  stopPlayers({id});
  KVLogUtils::info(kTag, "Vibration completed with ID: %@", id);
  if (run->completion) {
    // Posted even when already on the main thread, so the callback runs after the current step has
    // returned and with the mutex free.
    mainQueue().async([completion = std::move(run->completion), id] {
      completion(KVVibrateResult::successWithVibrateId(id));
    });
  }
}

// MARK: - Run control

bool KVVibrateService::cancelVibrateWithId(const std::string& vibrateId) {
  std::optional<Run> run;
  {
    std::lock_guard lock(mutex_);
    auto found = runs_.find(vibrateId);
    // Until the first step has set a timer this answers false and the run goes on.
    if (found == runs_.end() || !found->second.timer) return false;
    KVLogUtils::info(kTag, "Cancelling vibration with ID: %@", vibrateId);
    found->second.state = kStateCancelled;
    // The run leaves the table with its callbacks, and its completion is not called on a cancel.
    run = std::move(found->second);
    runs_.erase(found);
  }
  run->timer->cancel();
  stopPlayers({vibrateId});
  return true;
}

int64_t KVVibrateService::cancelAllVibrations() {
  std::map<std::string, Run> runs;
  int64_t pending = 0;
  {
    std::lock_guard lock(mutex_);
    // Swapping takes out the whole table in one locked moment, including runs that have no timer
    // yet; those are dropped but not counted in the returned number.
    runs.swap(runs_);
  }
  for (const auto& [id, run] : runs) {
    if (run.timer) ++pending;
  }
  KVLogUtils::info(kTag, "Cancelling all vibrations, count: %ld", pending);
  for (auto& [id, run] : runs) {
    if (run.timer) run.timer->cancel();
  }
  onMain([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // The ids are collected first because stopping a player erases it from the map being walked.
    std::vector<std::string> playing;
    for (const auto& [id, player] : self->activeHapticPlayers_) playing.push_back(id);
    for (const auto& id : playing) self->stopPreciseHapticForVibrateId(id);
  });
  return pending;
}

bool KVVibrateService::pauseVibrateWithId(const std::string& vibrateId) {
  std::lock_guard lock(mutex_);
  auto found = runs_.find(vibrateId);
  if (found == runs_.end() || !found->second.timer) return false;
  KVLogUtils::info(kTag, "Pausing vibration with ID: %@", vibrateId);
  // A pause just marks the run. A buzz in progress plays on and the timer keeps running; when it
  // fires, stepOf turns the next repeat or pattern step away. A single buzz still completes on
  // time.
  found->second.state = kStatePaused;
  return true;
}

bool KVVibrateService::resumeVibrateWithId(const std::string& vibrateId) {
  uint64_t chain = 0;
  {
    std::lock_guard lock(mutex_);
    auto found = runs_.find(vibrateId);
    // The paused step may already have fired and quit by now; the run still waits in the table, so
    // it can be started again.
    if (found == runs_.end() || found->second.state != kStatePaused) return false;
    KVLogUtils::info(kTag, "Resuming vibration with ID: %@", vibrateId);
    found->second.state = kStateRunning;
    // A new chain: the paused one's pending step will find itself outdated.
    chain = found->second.chain = ++nextChain_;
  }
  vibrateQueue_.async([weak = weak_from_this(), vibrateId, chain] {
    if (auto self = weak.lock()) self->dispatchRun(vibrateId, chain);
  });
  return true;
}

std::optional<std::string> KVVibrateService::getVibrateStatus(
    const std::optional<std::string>& vibrateId) const {
  // No id gives no answer, while an unknown id gives a text. Completed and cancelled runs are gone
  // from the table and read as unknown.
  if (!vibrateId) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto found = runs_.find(*vibrateId);
  if (found == runs_.end()) return "不存在";
  switch (found->second.state) {
    case kStateRunning:
      return "运行中";
    case kStatePaused:
      return "已暂停";
    case kStateCancelled:
      return "已取消";
    default:
      return "未知状态";
  }
}

bool KVVibrateService::isHapticFeedbackSupported() const {
  return platform::HapticEngine::capabilitiesForHardware().supportsHaptics;
}

int64_t KVVibrateService::activeVibrationsCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(runs_.begin(), runs_.end(),
                       [](const auto& entry) { return entry.second.timer.has_value(); });
}

std::string KVVibrateService::description() const {
  return format("<%@: %p> activeVibrations:%ld", "KVVibrateService", static_cast<const void*>(this),
                activeVibrationsCount());
}

// MARK: - Feedback

void KVVibrateService::performVibrateWithType(KVVibrateType type, KVVibrateIntensity intensity) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!lightImpact_ || !mediumImpact_ || !heavyImpact_) makeGenerators();
  auto impact = [](platform::ImpactFeedbackGenerator& generator) {
    generator.prepare();
    generator.impactOccurred();
  };
  auto heavy = [&] {
    impact(*heavyImpact_);
    platform::playSystemSound(platform::kSystemSoundVibrate);
  };
  auto notify = [&](platform::NotificationFeedbackType kind) {
    notification_->prepare();
    notification_->notificationOccurred(kind);
  };
  switch (type) {
    case KVVibrateTypeLight:
      impact(*lightImpact_);
      break;
    case KVVibrateTypeMedium:
      impact(*mediumImpact_);
      break;
    case KVVibrateTypeHeavy:
      heavy();
      break;
    case KVVibrateTypeSelection:
      selection_->prepare();
      selection_->selectionChanged();
      break;
    case KVVibrateTypeImpact:
      if (intensity == KVVibrateIntensityLight) {
        impact(*lightImpact_);
      } else if (intensity == KVVibrateIntensityMedium) {
        impact(*mediumImpact_);
      } else if (intensity == KVVibrateIntensityStrong) {
        heavy();
      }
      break;
    case KVVibrateTypeNotification:
    case KVVibrateTypeSuccess:
      notify(platform::NotificationFeedbackType::Success);
      break;
    case KVVibrateTypeWarning:
      notify(platform::NotificationFeedbackType::Warning);
      break;
    case KVVibrateTypeError:
      notify(platform::NotificationFeedbackType::Error);
      break;
    default:
      break;
  }
}

// Creates the engine on first use and starts it on each supported call, so an engine that has
// stopped since comes back before the next buzz. If the start fails, the engine is kept and a
// later call tries again.
bool KVVibrateService::prepareHapticEngineIfNeeded(std::optional<Error>* error) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!isHapticFeedbackSupported()) {
    if (error) {
      *error =
          Error::withDescription(kErrorDomain, kErrorNoCoreHaptics, "当前设备不支持 Core Haptics");
    }
    return false;
  }
  if (!hapticEngine_) {
    auto engine = platform::HapticEngine::make(error);
    if (!engine) return false;
    engine->setPlaysHapticsOnly(true);
    // The system calls these on a thread of its own.
    engine->setResetHandler([weak = weak_from_this()] {
      // The engine is used on the main thread, hence the hop; after a reset it has to be started
      // again before it can play.
      mainQueue().async([weak] {
        if (auto self = weak.lock()) self->prepareHapticEngineIfNeeded();
      });
    });
    engine->setStoppedHandler([](platform::HapticEngineStoppedReason reason) {
      KVLogUtils::warning(kTag, "Core Haptics engine stopped, reason: %ld",
                          static_cast<int64_t>(reason));
    });
    hapticEngine_ = std::move(engine);
  }
  auto failure = hapticEngine_->start();
  if (failure && error) *error = failure;
  return !failure;
}

bool KVVibrateService::playPreciseHapticForVibrateId(const std::string& vibrateId,
                                                     const KVVibrateConfig& config) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (vibrateId.empty() || !(config.duration > 0)) return false;
  std::optional<Error> error;
  if (!prepareHapticEngineIfNeeded(&error)) {
    if (error) {
      KVLogUtils::warning(kTag, "Core Haptics unavailable, fallback to system vibration: %@",
                          error->localizedDescription());
    }
    return false;
  }
  platform::HapticEvent event;
  event.type = platform::HapticEvent::Type::Continuous;
  event.relativeTime = 0;
  // Held between 10 ms and the longest step, then turned into seconds: 5 ms becomes 0.01, 250 ms
  // becomes 0.25.
  event.duration = std::min(std::max(config.duration, 10.0), kLongestStep * 1000) / 1000;
  event.intensity = KVVibrateHapticIntensity(config.intensity);
  event.sharpness = KVVibrateSharpness(config.type);
  auto pattern = platform::HapticPattern::withEvents({event}, &error);
  if (!pattern) {
    KVLogUtils::warning(kTag,
                        "Core Haptics pattern creation failed, fallback to system vibration: %@",
                        errorText(error));
    return false;
  }
  auto player = hapticEngine_->createPlayerWithPattern(pattern, &error);
  if (!player) {
    KVLogUtils::warning(kTag,
                        "Core Haptics player creation failed, fallback to system vibration: %@",
                        errorText(error));
    return false;
  }
  // A player from an earlier buzz of this run is stopped first, as the map holds one per id.
  stopPreciseHapticForVibrateId(vibrateId);
  activeHapticPlayers_[vibrateId] = player;
  if (auto failure = player->startAtTime(0)) {
    // Taken out again so that a player that failed to start isn't stopped later.
    activeHapticPlayers_.erase(vibrateId);
    KVLogUtils::warning(kTag, "Core Haptics start failed, fallback to system vibration: %@",
                        failure->localizedDescription());
    return false;
  }
  return true;
}

void KVVibrateService::stopPreciseHapticForVibrateId(const std::string& vibrateId) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (vibrateId.empty()) return;
  auto found = activeHapticPlayers_.find(vibrateId);
  if (found == activeHapticPlayers_.end()) return;
  auto player = std::move(found->second);
  // Forgotten before the stop, so a failed stop leaves no entry behind and a second call finds
  // nothing.
  activeHapticPlayers_.erase(found);
  if (auto failure = player->stopAtTime(0)) {
    KVLogUtils::warning(kTag, "Core Haptics stop failed for %@: %@", vibrateId,
                        failure->localizedDescription());
  }
}

void KVVibrateService::stopPlayers(std::vector<std::string> ids) {
  onMain([weak = weak_from_this(), ids = std::move(ids)] {
    if (auto self = weak.lock()) {
      for (const auto& id : ids) self->stopPreciseHapticForVibrateId(id);
    }
  });
}

}  // namespace orvane
