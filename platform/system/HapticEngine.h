#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Error.h"

namespace orvane::platform {

// The numbers are the platform's.
enum class HapticEngineStoppedReason : int {
  SystemError = -1,
  AudioSessionInterrupt = 1,
  ApplicationSuspended = 2,
  IdleTimeout = 3,
  NotifyWhenFinished = 4,
  EngineDestroyed = 5,
  GameControllerDisconnect = 6,
};

// One event of a haptic pattern (CHHapticEvent), times in seconds.
struct HapticEvent {
  enum class Type { Transient, Continuous };
  Type type = Type::Continuous;
  double relativeTime = 0;
  double duration = 0;
  double intensity = 1;    // 0-1
  double sharpness = 0.5;  // 0-1
};

// A pattern of haptic events (CHHapticPattern).
class HapticPattern {
 public:
  // None, with the error in `error` when given, when the sandbox refuses it or there are no
  // events.
  static std::shared_ptr<HapticPattern> withEvents(
      std::vector<HapticEvent> events,
      std::optional<Error>* error = nullptr);  // initWithEvents:parameters:error:

  const std::vector<HapticEvent>& events() const { return events_; }
  explicit HapticPattern(std::vector<HapticEvent> events) : events_(std::move(events)) {}

 private:
  std::vector<HapticEvent> events_;
};

// Plays one pattern (CHHapticPatternPlayer). Failures are the sandbox's.
class HapticPatternPlayer {
 public:
  explicit HapticPatternPlayer(std::shared_ptr<const HapticPattern> pattern)
      : pattern_(std::move(pattern)) {}

  std::optional<Error> startAtTime(double time);  // startAtTime:error:
  std::optional<Error> stopAtTime(double time);   // stopAtTime:error:
  const HapticPattern& pattern() const { return *pattern_; }

 private:
  std::shared_ptr<const HapticPattern> pattern_;
};

// The phone's haptic engine (CHHapticEngine). Made by the application, which owns it; the
// system may reset or stop it (HapticsSandbox), calling its handlers on a thread of its own.
// Every call, made or refused, is recorded in HapticsSandbox with its time. Main thread only,
// except the handlers.
class HapticEngine : public std::enable_shared_from_this<HapticEngine> {
 public:
  using ResetHandler = std::function<void()>;
  using StoppedHandler = std::function<void(HapticEngineStoppedReason)>;

  // The error domain of Core Haptics, and its code for hardware without haptics.
  static constexpr const char* kErrorDomain = "com.apple.CoreHaptics";
  static constexpr int64_t kErrorNotSupported = -4809;
  // A pattern without events, or a player without a pattern.
  static constexpr int64_t kErrorInvalidPattern = -4812;

  struct Capabilities {
    bool supportsHaptics = false;
  };
  // From the device profile.
  static Capabilities capabilitiesForHardware();

  // None, with the error in `error` when given, on hardware without haptics or when the sandbox
  // refuses it.
  static std::shared_ptr<HapticEngine> make(
      std::optional<Error>* error = nullptr);  // initAndReturnError:

  std::optional<Error> start();  // startAndReturnError:
  void stop();                   // stopWithCompletionHandler:
  bool isRunning() const { return running_; }

  bool playsHapticsOnly() const { return playsHapticsOnly_; }
  void setPlaysHapticsOnly(bool only);
  void setResetHandler(ResetHandler handler);
  void setStoppedHandler(StoppedHandler handler);

  std::shared_ptr<HapticPatternPlayer> createPlayerWithPattern(
      const std::shared_ptr<const HapticPattern>& pattern,
      std::optional<Error>* error = nullptr);  // createPlayerWithPattern:error:

  HapticEngine() = default;

 private:
  friend struct HapticsSandbox;
  void systemDidReset();
  void systemDidStop(HapticEngineStoppedReason reason);

  bool running_ = false;
  bool playsHapticsOnly_ = false;
  std::shared_ptr<ResetHandler> resetHandler_;
  std::shared_ptr<StoppedHandler> stoppedHandler_;
};

}  // namespace orvane::platform
