#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/ump/UMPConsentInformation.h"

namespace orvane::platform::vendors::ump {

// The control side of the consent service's stand-in: what it keeps for the player, how its
// updates, loads and forms go, and what reached it. Process-wide and kept across a simulated
// restart (it is the outside world); reset() between tests. Every answer comes on the main
// queue, after its delay. Safe from any thread, except closeForm() (main thread).
//
// Calls recorded: "requestConsentInfoUpdate" (the parameters' dictionary), "reset", "loadForm",
// "presentForm" ({"presenter": the controller's class name, or null}).
class UMPSandbox {
 public:
  using Duration = std::chrono::nanoseconds;

  // The error of a form that cannot be shown where it was asked to be.
  static constexpr const char* kErrorDomain = "UMPErrorDomain";
  static constexpr int64_t kPresentationErrorCode = 1;

  // Forgets every call and the player's consent; back to the defaults: updates succeed at once
  // and leave the status Obtained, forms load at once, the player closes a form as soon as it
  // is shown, leaving Obtained, without an error.
  static void reset();
  static CallRecorder& recorder();

  // The status the service keeps for the player now.
  static void setConsentStatus(UMPConsentStatus status);
  static UMPConsentStatus consentStatus();

  // Updates: the error they answer (none: success, which sets the status below), and their delay.
  static void setUpdateError(std::optional<Error> error);
  static void setStatusAfterUpdate(UMPConsentStatus status);
  static void setUpdateDelay(Duration delay);

  // Loads of the form: the error they answer (none: a form), and their delay.
  static void setLoadError(std::optional<Error> error);
  static void setLoadDelay(Duration delay);

  // The form on screen: how long after it appears the player closes it (none: only closeForm()
  // closes it), the status it leaves and the error it ends with.
  static void setFormCloseDelay(std::optional<Duration> delay);
  static void setStatusAfterForm(UMPConsentStatus status);
  static void setFormError(std::optional<Error> error);

  static bool isFormShowing();
  // The player closes the form now; false when none shows.
  static bool closeForm();
};

}  // namespace orvane::platform::vendors::ump
