#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/CallRecorder.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::levelplay {

// What happens to the loads and shows of one ad unit (rewarded or interstitial).
struct LevelPlayAdScript {
  using Duration = std::chrono::nanoseconds;

  // A load fills after loadDelay with these facts, or fails with loadError.
  std::optional<Error> loadError;
  Duration loadDelay = std::chrono::milliseconds(100);
  std::optional<double> revenue = 0.012;
  std::optional<std::string> adNetwork = "ironsource";
  std::optional<std::string> instanceId = "0";
  std::optional<std::string> instanceName = "Bidding";
  std::optional<std::string> auctionId = "auction-1";

  // A show is displayed, or fails with displayError; playDuration after the display the player
  // clicks (when click), earns the reward (when reward; both reward callbacks) and the ad closes
  // (when close; else it never reports a close).
  std::optional<Error> displayError;
  Duration playDuration = std::chrono::seconds(30);
  bool click = false;
  bool reward = true;
  bool close = true;
};

// The control side of the LevelPlay ad objects (LPMRewardedAd, LPMInterstitialAd): per ad unit a
// script, and what reached the service. The scripts are the outside world, kept across a
// simulated restart; reset() between tests. Every callback comes on the main queue.
//
// While an ad shows, a controller named "LPMFullscreenAdViewController" is presented on the
// controller given to the show and dismissed at the close; dismissAdUI() takes it away with no
// close, as when LevelPlay loses its close.
//
// Calls recorded: "loadAd" {"adUnitId", "format"}, "showAd" {"adUnitId", "format",
// "placementName", "viewController" (its class name, "" for none)}.
class LevelPlayAdSandbox {
 public:
  static void reset();
  static CallRecorder& recorder();

  // The script of every unit without one of its own.
  static void setDefaultScript(LevelPlayAdScript script);
  static void setScript(const std::string& adUnitId, LevelPlayAdScript script);
  static LevelPlayAdScript script(const std::string& adUnitId);

  // The ad UI on screen now; none when no ad shows.
  static std::shared_ptr<ui::ViewController> adController();
  // Dismisses the ad UI without a close callback; false when none shows.
  static bool dismissAdUI();
};

}  // namespace orvane::platform::vendors::levelplay
