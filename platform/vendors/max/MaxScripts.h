#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/vendors/max/MAAd.h"

namespace orvane::platform::vendors::max {

// How the loads of one ad unit end: an ad with these fields, or this error, after `delay` on the
// main queue (none: never, until MaxSandbox::completePendingLoads).
struct MaxLoadScript {
  std::optional<MAError> error;
  std::string networkName = "AppLovin";
  double revenue = 0.01;
  std::optional<std::string> placement;
  std::string creativeIdentifier = "creative-1";
  std::optional<std::chrono::nanoseconds> delay = std::chrono::nanoseconds::zero();

  static MaxLoadScript failing(int64_t code, std::optional<std::string> message = std::nullopt) {
    MaxLoadScript script;
    script.error = MAError{code, std::move(message)};
    return script;
  }
};

// What happens, on the main queue, once an ad of one unit is shown: the display fails with
// `displayError`, or the ad is displayed and then, in this order, its paid revenue goes to the
// revenue delegate (if any), it is clicked, it rewards (rewarded ads) and, after `hideAfter`, it
// is hidden (none: it stays until MaxSandbox::fireHide).
struct MaxShowScript {
  std::optional<MAError> displayError;
  bool paysRevenue = true;
  bool clicks = false;
  bool rewards = true;
  MAReward reward{"coins", 1};
  std::optional<std::chrono::nanoseconds> hideAfter = std::chrono::nanoseconds::zero();
};

}  // namespace orvane::platform::vendors::max
