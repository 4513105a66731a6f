#pragma once

#include "platform/base/SharedInstance.h"
#include "platform/ui/ApplicationClass.h"
#include "platform/ui/Event.h"

namespace orvane {

// The player's last touch, for the interceptor's idle rule: the application's sendEvent: is
// replaced by ov_interstitial_sendEvent, which runs the implementation it replaced first and then
// stores the time of the event's first non-stationary touch under "OVInterstitialLastTouchTime".
// Installed at most once per process run (the UI model forgets the replacement at a restart).
class OVInterstitialTouchHook : public platform::SharedInstance<OVInterstitialTouchHook> {
 public:
  explicit OVInterstitialTouchHook(Key) {}

  // Replaces sendEvent: unless this run already did; nothing when the application class is not
  // registered.
  static void install();
  // Whether this run's sendEvent: goes through the hook.
  static bool isInstalled();

 private:
  bool installed_ = false;
};

// The replacement: `original` (the kept implementation, when there is one), then the touch.
void ov_interstitial_sendEvent(
    const platform::ui::ApplicationClass::SendEventImplementation& original,
    const platform::ui::Event& event);

}  // namespace orvane
