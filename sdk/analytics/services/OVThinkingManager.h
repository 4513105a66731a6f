#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"

namespace orvane {

// The SDK's one gateway to ThinkingData. It starts the service once from the configuration's
// ThinkingData entry, keeps the SDK-wide common event properties (level, SDK version, active ad
// SDK, late-attribution flag) and hands them to ThinkingData as super properties and to the
// in-house event pipeline as common properties, tracks events (dropping ad show and ad fill
// events while their start-up switches are off), sends the level events and sets user
// properties. Registered by name as "OVThinkingManager" for the layers below it.
//
// Every operation runs on the caller's thread and returns nothing; refused input ends with a log
// line under the API tag. Callers come from the main queue and from other queues: the common
// properties are updated under one lock, so concurrent updates neither race nor lose a key, and
// each update's dictionary is handed on in the order the updates were made (to ThinkingData at
// once, to the event pipeline through the serial queue "com.orvane.thinking.common", so no caller
// waits for the pipeline's queue while holding the lock). The start is serialised the same way.
class OVThinkingManager : public OVThinkingManagerByName,
                          public std::enable_shared_from_this<OVThinkingManager>,
                          public platform::SharedInstance<OVThinkingManager> {
 public:
  explicit OVThinkingManager(Key);
  static OVThinkingManager& shareThinkingManager();
  static OVThinkingManager& sharedManager();

  // Starts ThinkingData once; a failed start leaves it unstarted, and the next call tries again.
  void thinkingConfig();
  bool isThinkingSDKStarted() const { return thinkingSDKStarted_.load(); }

  // Each argument that is given changes its keys: the level id sets "level_id" and "w_level_id";
  // the SDK type, trimmed and upper-cased, sets "w_ad_sdk" (blank removes it); the flag sets
  // "attribution_late". "sdk_version_name" follows the configuration on every call. A key
  // removed here is only no longer sent: neither receiver unsets it.
  // thinkingUpdateCommonEventPropertiesWithLevelId:sdkType:attributionLate: and
  // thinkingUpdateCommonEventPropertiesWithLevelId:sdkType:
  void thinkingUpdateCommonEventPropertiesWithLevelId(
      const std::optional<Json>& levelId, const std::optional<std::string>& sdkType,
      const std::optional<bool>& attributionLate = std::nullopt);
  // A copy of the current common properties.
  Json commonEventProperties() const;

  // `properties`: a dictionary or its JSON text; null stands for none.
  void thinkingSetSuperPropertiesJsonStr(
      const Json& properties);  // thinkingSetSuperPropertiesJsonStr:
  // One event. `properties`: a dictionary or its JSON text; null stands for none. Also the
  // by-name slice's thinkingTrackEventWithKey:properties:.
  void thinkingTrackEventWithKey(
      const std::string& key,
      const Json& properties) override;  // thinkingTrackEventWithKey:jsonStr:
  void thinkingTrackEventWithKey(const std::string& key,
                                 const std::string& jsonStr);  // thinkingTrackEventWithKey:jsonStr:
  void thinkingTrackEventWithKey(const std::string& key,
                                 const char* jsonStr);  // thinkingTrackEventWithKey:jsonStr:

  // The service's distinct id for the event pipeline; none while the service is absent or has
  // none. Takes no lock, so any queue may ask.
  std::optional<std::string> getDistinctId() const override;

  void thinkingTrackUserPropertiesJsonStr(
      const Json& properties);  // thinkingTrackUserPropertiesJsonStr:
  // thinkingUser_setOnceWithKey:value:
  void thinkingUser_setOnceWithKey(const std::string& key, const std::optional<Json>& value);

  void thinkingTrackLevelEnter(int64_t level);
  void thinkingTrackLevelStart(int64_t level);
  void thinkingTrackLevelWin(int64_t level);
  void thinkingTrackLevelFail(int64_t level);
  void thinkingTrackLevelRevive(int64_t level);
  void thinkingTrackLevelRetry(int64_t level);
  void thinkingTrackLevelProp(int64_t level);
  // trackLevelEventWithEventName:level:
  void trackLevelEventWithEventName(const std::string& eventName, int64_t level);

  // The start-up switches, read afresh on every call.
  bool isAdTrackEnabled() const;
  bool isAdLoadTrackEnabled() const;
  static bool isAdShowEventKey(std::string_view key);  // isAdShowEventKey:
  static bool isAdLoadEventKey(std::string_view key);  // isAdLoadEventKey:

  void configureThirdPartySharing();
  void logConfigurationInfo();
  void configureAutoTracking();

  // Gives the ThinkingData distinct id to Adjust as the global callback parameter
  // "ta_distinct_id"; only once the service is started.
  void updateAdjustWithThinkingDistinctId();

 private:
  void trackParsed(const std::string& key, const Json& properties);
  void updateCommonPropertiesLocked(const std::optional<Json>& levelId,
                                    const std::optional<std::string>& sdkType,
                                    const std::optional<bool>& attributionLate);

  std::atomic<bool> thinkingSDKStarted_{false};
  std::mutex startMutex_;  // one start at a time

  // Orders the pipeline's copies of the common properties.
  const platform::dispatch::Queue commonQueue_;
  // Guards commonEventProperties_ and the hand-over to the two receivers, so they see the
  // updates in the order they were made.
  mutable std::mutex commonMutex_;
  Json commonEventProperties_;  // null until the first update
};

}  // namespace orvane
