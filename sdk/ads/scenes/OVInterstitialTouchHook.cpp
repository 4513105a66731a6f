/*
 * Wraps the application's event dispatch to keep the time of the last touch in user defaults.
 * install() swaps the implementation and keeps the former one, which the wrapper calls before it
 * looks at the touches.
 */
#include "sdk/ads/scenes/OVInterstitialTouchHook.h"

#include <memory>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"

namespace orvane {

using platform::ui::ApplicationClass;

void OVInterstitialTouchHook::install() {
  auto hook = sharedUnlessTearingDown();
  if (!hook || hook->installed_) return;
  auto application =
      platform::ClassRegistry::instance<ApplicationClass>(ApplicationClass::kClassName);
  if (!application) return;
  // Set only once the application was found, so an attempt that came too early can be repeated.
  hook->installed_ = true;
  // The kept implementation lives in the replacement itself, which belongs to this run.
  auto original = std::make_shared<ApplicationClass::SendEventImplementation>();
  *original =
      application->exchangeSendEventImplementation([original](const platform::ui::Event& event) {
        // Reaches the former implementation through a shared holder, because the exchange returns
        // it only after this closure is built.
        ov_interstitial_sendEvent(*original, event);
      });
}

bool OVInterstitialTouchHook::isInstalled() {
  auto hook = existing();
  return hook && hook->installed_;
}

void ov_interstitial_sendEvent(const ApplicationClass::SendEventImplementation& original,
                               const platform::ui::Event& event) {
  if (original) original(event);
  for (const auto& touch : event.allTouches()) {
    if (touch.phase == platform::ui::TouchPhase::Stationary) continue;
    platform::UserDefaults::standardUserDefaults().setDouble(platform::Clock::nowSeconds(),
                                                             "OVInterstitialLastTouchTime");
    // One store per event is enough, since its touches arrive together.
    break;
  }
}

}  // namespace orvane
