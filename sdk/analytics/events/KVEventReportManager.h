#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "sdk/analytics/events/KVEventAddRequest.h"
#include "sdk/analytics/events/KVEventAddResponse.h"
#include "sdk/analytics/events/KVEventCacheFile.h"
#include "sdk/analytics/events/KVEventCommonProperties.h"
#include "sdk/analytics/events/KVEventInitResponse.h"
#include "sdk/analytics/events/KVEventPayload.h"
#include "sdk/analytics/events/KVEventReportConfig.h"
#include "sdk/analytics/events/KVEventSystemProperties.h"

namespace orvane {

// The in-house event pipeline. Named events become payloads carrying the common properties; they
// wait in an in-memory queue mirrored to the events cache file and go to the event server in
// batches through KVEventReportService: an immediate event, a full batch, the flush timer, the
// init answer or going to the background sends everything pending as one batch; the follow-up
// after a successful batch sends at most one batch. Nothing is sent before the init answer, while
// the login token is being refreshed, or before a user UUID is known. A failed batch goes back to
// the head of the queue in its order.
//
// Every state change runs on the serial queue "com.orvanesdk.event.report.manager"; the flush
// timer fires on the background global queue and hops there. The synchronous reads and the
// common-property setters wait for that queue and must not be called from it. At most one batch
// is in flight, and only its own outcome touches the queue.
class KVEventReportManager : public std::enable_shared_from_this<KVEventReportManager>,
                             public platform::SharedInstance<KVEventReportManager> {
 public:
  static constexpr const char* kQueueLabel = "com.orvanesdk.event.report.manager";
  static constexpr const char* kInstallTrackedKey = "com.orvanesdk.event.install.tracked";
  static constexpr const char* kLoginDatePrefix = "com.orvanesdk.event.login.date.";
  static constexpr const char* kCacheDirectoryName = "com.orvanesdk.event";
  static constexpr const char* kCacheFileName = "events_cache.json";
  static constexpr int64_t kDefaultBatchSize = 15;
  static constexpr int64_t kDefaultPeriodSeconds = 30;
  static constexpr int64_t kHeartbeatSeconds = 60;
  static constexpr int64_t kIPAddressRefreshSeconds = 5;
  static constexpr int64_t kOutsideFactsRefreshSeconds = 1;

  // A common property is a value, or a callback that gives the value each time it is resolved.
  using PropertyProvider = KVEventCommonProperties::Provider;
  using CommonPropertyValue = KVEventCommonProperties::Value;
  using CommonProperties = KVEventCommonProperties::Entries;

  ~KVEventReportManager();
  explicit KVEventReportManager(Key);
  static KVEventReportManager& sharedManager();
  void didCreate();

  // Configuration (synchronous reads on the state queue).
  static KVEventReportConfig defaultConfig();
  KVEventReportConfig currentConfig() const;
  std::optional<std::string> traceId() const;
  std::optional<int64_t> lastUpdateDate() const;  // wall ms
  // The effective immediate names: the configuration's, with "app_session" always among them.
  std::vector<std::string> immediateEventNames() const;
  int64_t preferredPeriodSeconds() const;
  int64_t preferredBatchSize() const;
  bool shouldUploadImmediatelyForEvent(const std::string& name) const;

  // Installs the init answer's configuration, marks the pipeline initialised and flushes.
  void updateWithInitResponse(
      const std::optional<KVEventInitResponse>& response);  // updateWithInitResponse:
  void reset();
  void flushPendingEvents();

  // Producers (asynchronous, on the state queue).
  void trackEventWithName(const std::string& name,
                          const Json& attributes);  // trackEventWithName:attributes:
  // `registerTimestamp`: a non-empty string, or a number.
  void updateUserInfoWithUUID(
      const std::string& uuid, const Json& registerTimestamp,
      const std::string& iosUUID);  // updateUserInfoWithUUID:registerTimestamp:iosUUID:
  // `attribution`: the Adjust attribution's dictionary form ("network", "campaign", "adgroup",
  // "creative"), or null.
  void updateAdjustId(const std::string& adjustId,
                      const Json& attribution);  // updateAdjustId:attribution:
  void handleAppDidFinishLaunching();
  void handleAppDidBecomeActive();
  void handleAppDidEnterBackground();
  void handleAppWillTerminate();
  // Waits for the work already queued (the process's end waits, so that none runs while the
  // shared instances go). Never on the manager's own queue.
  void waitForQueuedWork();
  void trackLevelStart(int64_t level);                        // trackLevelStart:
  void trackLevelWin(int64_t level, int64_t progress = 100);  // trackLevelWin:levelProgress:
  void trackLevelLose(int64_t level, int64_t progress = 0);   // trackLevelLose:levelProgress:
  // trackIAPRevenueWithOrderId:orderPId:productType:productId:productName:productUSD:revenueLocal:currency:revenueUSD:
  void trackIAPRevenueWithOrderId(const std::optional<std::string>& orderId,
                                  const std::optional<std::string>& orderPId,
                                  const std::optional<std::string>& productType,
                                  const std::optional<std::string>& productId,
                                  const std::optional<std::string>& productName, double productUSD,
                                  double revenueLocal, const std::optional<std::string>& currency,
                                  double revenueUSD);
  // trackAdEventWithName:adScene:adUnitId:adNetwork:adRevenue:auctionId:
  void trackAdEventWithName(const std::string& name, const std::optional<std::string>& adScene,
                            const std::optional<std::string>& adUnitId,
                            const std::optional<std::string>& adNetwork, double adRevenue,
                            const std::optional<std::string>& auctionId);
  // Takes the server's time from answer headers ("server-time", "date" and kin).
  void updateServerTimeFromHeaders(const Json& headers);  // updateServerTimeFromHeaders:

  // Common properties (synchronous on the state queue).
  void setCommonProperties(const Json& properties);  // setCommonProperties:
  void setCommonProperties(const CommonProperties& properties);
  void removeCommonProperty(const std::string& key);  // removeCommonProperty:
  void clearCommonProperties();

  // The "timezone" common property for an offset from GMT: "UTC+8", "UTC+5:45", "UTC-3:30".
  static std::string timezoneText(int32_t secondsFromGMT);
  // Milliseconds from a header value: a positive integer, or an HTTP date.
  static std::optional<int64_t> longLongFromHeaderValue(const Json& value);

  // For tests and diagnostics: a synchronous look at the queue.
  struct Snapshot {
    std::vector<KVEventPayload> pending;
    std::vector<KVEventPayload> inflight;
    bool isFlushing = false;
    bool eventInitReady = false;
    bool flushTimerActive = false;
    bool heartbeatActive = false;
    int64_t lastServerTime = 0;
    std::string userUUID;
    std::string adjustId;
    std::string cachedCountry;
  };
  Snapshot snapshot() const;
  const std::string& eventsCacheFilePath() const { return eventsCacheFilePath_; }

 private:
  // Queue, batching and cache.
  bool canBuildRequestLocked();
  // `stamped`: the payload carries a non-empty snapshot of the common properties already.
  void enqueuePayloadLocked(KVEventPayload payload,
                            bool stamped);  // enqueuePayloadLocked:commonPropertiesSnapshot:
  void flushPendingEventsLocked(bool force);
  void startFlushTimerLocked();
  void stopFlushTimerLocked();
  void restartFlushTimerLocked();
  void sendEventsBatchLocked();
  std::optional<KVEventAddRequest> buildRequestWithEvents(
      const std::vector<KVEventPayload>& events);  // buildRequestWithEvents:
  void batchSucceededLocked(uint64_t batch);
  void batchFailedLocked(uint64_t batch, int64_t code);
  void restoreEventsLocked();
  void persistEventsLocked();
  void persistAppendedLocked();
  std::vector<Json> allCachedEventsLocked() const;
  void loadCachedEventsFromDiskLocked();
  std::string defaultEventsCacheFilePath();
  void applyConfigLocked(KVEventReportConfig config);
  int64_t effectiveBatchSizeLocked() const;
  int64_t effectivePeriodSecondsLocked() const;

  // Producers and common properties.
  void trackEventLockedWithName(const std::string& name, const Json& attributes);
  void trackAppInstallIfNeededLocked();
  void trackAppLoginIfNeededLocked(int64_t now);
  void trackLevelResultLocked(const char* name, int64_t level, int64_t progress,
                              int64_t defaultProgress);
  void startAppSessionHeartbeatLocked();
  void stopAppSessionHeartbeatLocked();
  void appSessionHeartbeatFiredLocked();
  void trackAppEndLocked();
  // The system and common properties, with room for `room` more members (appending to a full
  // object copies every member).
  Json resolvedCommonPropertiesLocked(size_t room = 0);
  // The facts the pipeline keeps itself, read for every event; the rest come from outsideFacts_.
  KVEventSystemFacts systemFactsLocked();
  // What the configuration, the bundle, the device and the keychain say, read again once
  // kOutsideFactsRefreshSeconds have passed (or after forgetOutsideFactsLocked).
  const KVEventSystemFacts& outsideFactsLocked();
  void forgetOutsideFactsLocked();
  const Json& systemCommonPropertiesLocked();
  void mergeCommonPropertiesIntoQueueLocked();
  void removeKeysFromQueueLocked(const std::vector<std::string>& keys);
  std::string currentUUIDLocked() const;
  std::string distinctIdFor(const std::string& uuid) const;
  int64_t installTimestampLocked() const;
  std::string currentIPAddressLocked();
  void updateCountryFromIP();
  void applyCountryFromIPLocked(const std::string& nation);

  // Work for the state queue; dropped once the manager is gone.
  void async(std::function<void(KVEventReportManager&)> work);

  const platform::dispatch::Queue stateQueue_;

  // Everything below is touched on stateQueue_ only.
  bool isFlushing_ = false;
  uint64_t inflightBatch_ = 0;  // names the batch in flight; outcomes of others are stale
  bool cachedInstallTracked_ = false;
  bool eventInitReady_ = false;
  KVEventReportConfig configStorage_;
  std::optional<std::string> traceIdStorage_;
  std::optional<int64_t> lastUpdateStorage_;
  std::deque<KVEventPayload> pendingEvents_;
  std::vector<KVEventPayload> inflightEvents_;
  platform::dispatch::Timer flushTimer_;
  platform::dispatch::DelayedTask delayedTimerStart_;
  platform::dispatch::Timer appSessionHeartbeatTimer_;
  std::string userUUID_;
  std::string registerTimestamp_;
  std::string iosUUID_;
  std::string adjustId_;
  Json attributionInfo_;  // object or null
  int64_t sessionStartTimestamp_ = 0;
  int64_t lastAppSessionHeartbeatTimestamp_ = 0;
  int64_t lastServerTime_ = 0;
  std::map<std::string, int64_t> levelStartTimestamps_;
  std::set<std::string> immediateEventNameSet_;
  std::string cachedIPAddress_;
  std::optional<platform::Clock::Duration> ipCheckedAt_;  // monotonic
  std::string cachedCountry_;
  std::string eventsCacheFilePath_;
  std::unique_ptr<KVEventCacheFile> cacheFile_;
  bool cacheDirty_ = false;  // the lists changed in a way the file does not show yet
  // The system properties and the facts they were built from: built again only when a fact
  // changes.
  KVEventSystemFacts outsideFacts_;
  std::optional<platform::Clock::Duration> outsideFactsReadAt_;  // monotonic
  KVEventSystemFacts builtFacts_;
  Json builtSystemProperties_;
  bool systemPropertiesBuilt_ = false;
  Json commonProperties_ = Json::object();
  KVEventCommonProperties commonPropertyPool_;
};

}  // namespace orvane
