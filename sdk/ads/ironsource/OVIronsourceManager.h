#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/levelplay/LPMImpressionData.h"
#include "sdk/facade/byname/OVIronsourceManagerByName.h"

namespace orvane {

// Starts IronSource LevelPlay for the whole SDK and takes its impression-level revenue.
//
// Start: registers itself as LevelPlay's impression-data delegate and starts LevelPlay with the
// configured app key. The completion hops to the main queue before anything else, so the start-up
// state is only touched there. A success sends "SDK_Init" (when ad-load tracking is on) and wires
// the IronSource format managers, found by name, in this order (the class's "+" getter first when
// it has one, then the "-" operation; a missing class or operation is logged and skipped):
//   "OVBannerManager" +shareBannerManager -setBannerDelegate
//   "OVInterstitialManager" +shareInterstitialManager -interstitialDelegate
//   "OVRewardedVideoManager" +shareRewardedVideoManager -irDelegate
//   "OVNativeAdManager" +sharedInstance -initWithNativead
// A failure sends "SDK_Init" with the error, then: without a network it waits for one (the
// facade's network monitor); with one it retries after 1 s and 2 s; after that it hands over,
// once per process, to "OrvaneMAXManager" (-initMAX, else -initMAXWithCompletion:) when a MAX app
// key is configured.
//
// Impressions: see impressionDataDidSucceed. Registered by name as "OVIronsourceManager".
class OVIronsourceManager : public OVIronsourceManagerByName,
                            public platform::vendors::levelplay::LPMImpressionDataDelegate,
                            public std::enable_shared_from_this<OVIronsourceManager>,
                            public platform::SharedInstance<OVIronsourceManager> {
 public:
  explicit OVIronsourceManager(Key) {}
  static OVIronsourceManager& shareIronSourceManager() { return ref(); }

  void initIronSource() override;

  // One paid impression, on a thread of LevelPlay's; handled on the main queue.
  void impressionDataDidSucceed(
      const platform::vendors::levelplay::LPMImpressionData& impressionData) override;

  // Adds one impression's revenue to the cumulative total and fires the tiers it crosses.
  void reportMultiLevelTaichiRevenue(
      double revenue, const std::optional<std::string>& adFormat,
      const std::optional<std::string>&
          adSource);  // reportMultiLevelTaichiRevenue:adFormat:adSource:
  void qw_resetRevenueMilestonesForDebug();

  // The process's start-up state (never stored).
  struct StartupState {
    int64_t retryCount = 0;
    bool retryScheduled = false;
    bool waitingForNetwork = false;
    bool switchedToMAX = false;
  };
  StartupState startupState() const;

  // The maximum of retries before the hand-over to MAX.
  static constexpr int64_t kMaxInitRetries = 2;

  // Whether the facade's network information says the network is up: a dictionary whose
  // "network_available" answers as true and whose "network_status", when text, is not
  // "NotReachable".
  static bool isNetworkAvailable(const Json& networkInfo);

 private:
  void didInitialize(const std::optional<Error>& error);
  void sendInitEvent(const std::optional<Error>& error, const Json& networkInfo);
  void wireFormatManagers();
  void scheduleRetry();
  void retry();
  void waitForNetwork();
  void networkStatusChanged(int64_t status);
  void switchToMAX();
  void handleImpression(const platform::vendors::levelplay::LPMImpressionData& impressionData);

  StartupState state_;  // main queue only
};

}  // namespace orvane
