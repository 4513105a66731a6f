#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/system/DeviceProfile.h"

namespace orvane::platform {

// The application's permission to track (ATTrackingManager). The status is the phone's (the
// device profile's); asking for it shows the system prompt once while it is not determined, and
// the player's answer becomes the status. The system does not prompt while the application is not
// active: the request then completes with the status as it is. Safe to call from any thread.
class TrackingAuthorization {
 public:
  using Completion = std::function<void(TrackingAuthorizationStatus status)>;

  static TrackingAuthorizationStatus trackingAuthorizationStatus();

  // The completion gets the status on a global queue, as the system answers on a thread of its
  // own: at once when the status is already determined, else when the player answers the prompt.
  // Requests made while the prompt shows wait for the same answer. A prompt still open when the
  // process ends is gone with it.
  static void requestTrackingAuthorization(Completion completion);

  // The control side: how the player answers.
  struct Sandbox {
    using Duration = std::chrono::nanoseconds;

    // The answer the player gives `delay` after the prompt appears; none: the player does not
    // answer until answerPrompt(). NotDetermined: the system declines to prompt (the application
    // is not active) and the request completes with NotDetermined. Default: Authorized at once.
    static void setAnswer(std::optional<TrackingAuthorizationStatus> answer,
                          Duration delay = Duration::zero());
    // The player answers the prompt now; false when none shows.
    static bool answerPrompt(TrackingAuthorizationStatus answer);
    static bool isPromptShowing();
    // Requests made and prompts shown since the last reset.
    static uint64_t requestCount();
    static uint64_t promptCount();
    // The default answer, no prompt, counts at 0.
    static void reset();
  };
};

}  // namespace orvane::platform
