#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Timer.h"
#include "platform/vendors/adjust/AdjustDelegate.h"
#include "platform/vendors/adjust/AdjustEvent.h"
#include "sdk/analytics/services/OVAdjustAttributionInfo.h"
#include "sdk/analytics/services/OVAdjustDelegate.h"

namespace orvane {

// The SDK's one gateway to Adjust. It starts the service once from the configuration's app
// token, sets the global parameters every event carries, keeps the latest attribution, lets
// callers wait for it (one shared 60-second time-out), and tracks events: plain tokens, tokens
// with partner parameters, and tokens looked up by level or product id in the mapping the
// server sends through the start-up switches. It hears the service through OVAppAdjustDelegate,
// as one of its observers.
//
// Safe from any thread. Adjust answers on threads of its own: the attribution and the waiters
// are kept under one lock, the start's follow-ups hop to the main queue, and waiters, the extra
// listener and the delegate are always called on the main queue. The app token and the
// identifiers reach log lines only as token fingerprints.
class OVAdjustManager : public platform::vendors::adjust::AdjustDelegate,
                        public std::enable_shared_from_this<OVAdjustManager>,
                        public platform::SharedInstance<OVAdjustManager> {
 public:
  using AttributionCallback = std::function<void(bool hasAttribution)>;
  using AttributionCompletion =
      std::function<void(const std::optional<OVAdjustAttributionInfo>& attribution)>;
  using TrackCompletion =
      std::function<void(bool success, const std::optional<std::string>& message)>;

  static constexpr double kAttributionTimeoutSeconds = 60.0;
  static constexpr size_t kCreativeUserPropertyLength = 20;

  ~OVAdjustManager() override;
  explicit OVAdjustManager(Key);
  static OVAdjustManager& sharedManager();
  static OVAdjustManager& shareAdjustManager();  // deprecated spelling, logs a warning

  // Starts Adjust from the configuration's "adjust_config" "app_token", when it has one.
  void AdjustConfigInit();
  // Starts Adjust once; a missing or empty token is refused, a second start is skipped.
  void configureWithAppToken(const std::optional<std::string>& appToken);  // configureWithAppToken:
  bool isAdjustInitialized() const { return initialized_.load(); }

  // Adds a waiter, told once on the main queue: true when an attribution arrives, false when 60
  // seconds pass after the latest call without one. Every call restarts the one timer, so all
  // pending waiters share the latest deadline. None clears only the bookkeeping of the latest
  // waiter.
  void setAttributionCallback(AttributionCallback callback);  // setAttributionCallback:
  // Asks Adjust for its attribution; one that comes back becomes the current one. The completion
  // runs on the thread Adjust answers on.
  void pullCurrentAttributionWithCompletion(
      AttributionCompletion completion);  // pullCurrentAttributionWithCompletion:
  std::optional<OVAdjustAttributionInfo> getCurrentAttribution() const;
  // The current attribution's campaign, else the last campaign seen.
  std::optional<std::string> getUserPropertyCampaign() const;
  // The current attribution's creative cut to 20 characters when longer, else the last creative
  // seen.
  std::optional<std::string> getUserPropertyCreative() const;

  // Refused (an error line) before the start and for an empty token. Each parameter goes to the
  // event as a partner parameter, its value as text.
  void trackAdjustEvent(const std::string& eventToken);
  void trackAdjustEvent(const std::string& eventToken,
                        const std::optional<Json>& parameters);  // trackAdjustEvent:withParameters:
  // Tracks on a global queue; the completion hears the outcome on the main queue.
  void trackAdjustEvent(const std::string& eventToken,
                        TrackCompletion completion);  // trackAdjustEvent:completion:

  // The configured mapping "key:token;key:token". Anything but a string counts as empty; an
  // unchanged text changes nothing; malformed items are skipped, a later key wins.
  void updateConfiguredEventMapping(const Json& value);  // updateConfiguredEventMapping:
  // Takes the mapping text from the start-up switches.
  void refreshConfiguredEventMappingIfNeeded();
  // Each returns whether a token is configured for "level_win_<level>" / "purchase_<id>" (the
  // id trimmed; a non-string counts as empty), and tracks it.
  bool trackConfiguredLevelWinEvent(int64_t level);  // trackConfiguredLevelWinEvent:
  bool trackConfiguredPurchaseEventWithProductId(
      const Json& productId);  // trackConfiguredPurchaseEventWithProductId:
  std::map<std::string, std::string> configuredEventMap() const;
  std::string configuredEventRaw() const;

  // Deprecated. adjustEvent: tracks a ready event, started or not.
  void adjustEvent(const platform::vendors::adjust::AdjustEvent& event);  // adjustEvent:
  // Tracks the configured app token with "custom_id"; anything but a non-empty string is refused.
  void adjustCustomEventWithCustomId(const Json& customId);  // adjustCustomEventWithCustomId:

  // As an observer of OVAppAdjustDelegate.
  void attributionChanged(
      const std::optional<platform::vendors::adjust::AdjustAttribution>& attribution) override;
  void eventTrackingSucceeded(
      const platform::vendors::adjust::AdjustEventSuccess& success) override;
  void eventTrackingFailed(const platform::vendors::adjust::AdjustEventFailure& failure) override;

  // Accessors.
  std::weak_ptr<OVAdjustDelegate> delegate() const;
  void setDelegate(std::weak_ptr<OVAdjustDelegate> delegate);
  AttributionCallback adjustCallBackBlcok() const;
  void setAdjustCallBackBlcok(AttributionCallback callback);
  std::optional<std::string> adjustCampaign() const;
  std::optional<std::string> adjustCreative() const;
  std::string appToken() const;
  int64_t adjustInitTimestampMs() const;
  int64_t attributionWaitStartTimestampMs() const;
  size_t pendingAttributionCallbackCount() const;
  bool hasAttributionCallback() const;
  bool isAttributionTimeoutTimerActive() const;

 private:
  struct WaitEnd;
  void attributionTimeoutHandler(uint64_t generation);
  // Takes the waiters and stops the timer; under mutex_.
  WaitEnd endWaitLocked();
  void answerWaiters(WaitEnd end, bool hasAttribution);
  void storeAttribution(const platform::vendors::adjust::AdjustAttribution& attribution);
  void setGlobalParameters();
  void fetchAttributionThenAdid(const std::string& version, const std::string& bundleId);
  void fetchAdid();
  void handOverAdjustId(const std::string& adid);
  std::optional<std::string> configuredToken(const std::string& key) const;
  // The token as a log line may show it: the app token only as its fingerprint.
  std::string loggableToken(const std::string& token) const;

  std::atomic<bool> initialized_{false};
  std::mutex startMutex_;  // one start at a time

  // Guards every member below.
  mutable std::mutex mutex_;
  std::weak_ptr<OVAdjustDelegate> delegate_;
  AttributionCallback adjustCallBackBlcok_;
  std::optional<std::string> adjustCampaign_;
  std::optional<std::string> adjustCreative_;
  std::optional<OVAdjustAttributionInfo> currentAttribution_;
  AttributionCallback attributionCallback_;
  std::vector<AttributionCallback> attributionCallbacks_;
  platform::dispatch::Timer attributionTimeoutTimer_;
  // Names the timer that is current; a fire of an older one, or after the wait ended, is stale.
  uint64_t attributionWaitGeneration_ = 0;
  std::string appToken_;
  int64_t adjustInitTimestampMs_ = 0;
  int64_t attributionWaitStartTimestampMs_ = 0;
  std::map<std::string, std::string> configuredEventMap_;
  std::string configuredEventRaw_;
};

}  // namespace orvane
