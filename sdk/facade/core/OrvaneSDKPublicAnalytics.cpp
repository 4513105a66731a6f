// The analytics operations: Adjust, in-house and ThinkingData events, the level events and
// Firebase, each handed to the sink that owns it.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/JsonDepth.h"
#include "platform/dispatch/Queue.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

// JSON text read as the platform's parser reads it without options: a dictionary or an array at
// the top level, else the parser's error.
struct ParsedText {
  // Exactly one of the two is set by parsePlatformJSON, so a caller may test either: [1,2] gives a
  // value, while {oops gives an error.
  std::optional<Json> value;
  std::optional<Error> error;
};

// A bare value such as 5 ends in the same error as text that cannot be read, because only an
// object or an array counts as a result here. Callers that need a dictionary must still check
// is_object() themselves.
ParsedText parsePlatformJSON(const std::string& text) {
  Json value = parseOutsideJson(text);
  if (value.is_discarded() || !(value.is_object() || value.is_array())) {
    return {std::nullopt, KVJSONUtils::unreadableJSONError()};
  }
  return {std::move(value), std::nullopt};
}

// Which sinks record one level event, and its log texts.
struct LevelEvent {
  const char* name;                // the event as the log names it
  void (*inHouse)(int64_t level);  // none: ThinkingData only
  // Pointer to a member function, so one trackLevel can serve all the rows. It is called on a
  // manager looked up when the queued block runs.
  void (OVThinkingManager::*thinking)(int64_t level);
};

void levelStartInHouse(int64_t level) {
  KVEventReportManager::sharedManager().trackLevelStart(level);
}
// A won level is reported with 100 as its progress; the lose wrapper passes 0. The wrappers also
// give these calls the plain one-argument shape that LevelEvent stores.
void levelWinInHouse(int64_t level) {
  KVEventReportManager::sharedManager().trackLevelWin(level, 100);
}
void levelLoseInHouse(int64_t level) {
  KVEventReportManager::sharedManager().trackLevelLose(level, 0);
}

const LevelEvent kLevelStart{"关卡开始", levelStartInHouse,
                             &OVThinkingManager::thinkingTrackLevelStart};
const LevelEvent kLevelWin{"关卡胜利", levelWinInHouse, &OVThinkingManager::thinkingTrackLevelWin};
// The two sinks name this event differently: lose in-house, fail at ThinkingData.
const LevelEvent kLevelLose{"关卡失败", levelLoseInHouse,
                            &OVThinkingManager::thinkingTrackLevelFail};
const LevelEvent kLevelEnter{"关卡进入", nullptr, &OVThinkingManager::thinkingTrackLevelEnter};
const LevelEvent kLevelRevive{"关卡复活", nullptr, &OVThinkingManager::thinkingTrackLevelRevive};
const LevelEvent kLevelRetry{"关卡重试", nullptr, &OVThinkingManager::thinkingTrackLevelRetry};
const LevelEvent kLevelProp{"关卡道具", nullptr, &OVThinkingManager::thinkingTrackLevelProp};

// Logs, makes the in-house call on the caller's thread, then queues the ThinkingData call. The
// in-house event is therefore handed over before this returns, while the ThinkingData one may
// still be waiting.
void trackLevel(const LevelEvent& event, int64_t level) {
  KVLogUtils::info(KVLogTagSDKInit, "🎮 %s埋点 - 关卡: %ld", event.name, static_cast<long>(level));
  if (event.inHouse) event.inHouse(level);
  // The block captures copies and not the event reference, so it does not depend on how long the
  // caller's LevelEvent lives.
  const std::string name = event.name;
  auto thinking = event.thinking;
  // ThinkingData's level calls do their own work inline; keep it off the caller's thread.
  platform::dispatch::globalQueue().async([name, thinking, level] {
    // The block may run late, when the manager is already being torn down. The event is then
    // dropped and the success line is not logged.
    auto manager = OVThinkingManager::sharedUnlessTearingDown();
    if (!manager) return;
    ((*manager).*thinking)(level);
    // Says that the ThinkingData call returned, not that the event was delivered; no result is
    // checked. The in-house call has no part in this line.
    KVLogUtils::info(KVLogTagSDKInit, "✅ %@埋点成功 - 关卡: %ld", name, static_cast<long>(level));
  });
}

// Label for the log only, so that lines tell the kind of an argument without printing its
// contents. Arrays, numbers and booleans all come out as "other".
const char* kindOf(const Json& value) {
  if (value.is_object()) return "dictionary";
  if (value.is_string()) return "string";
  if (value.is_null()) return "nil";
  return "other";
}

}  // namespace

// MARK: - Adjust

void OrvaneSDKPublic::trackAdjustEvent(const std::string& eventToken) {
  OVAdjustManager::sharedManager().trackAdjustEvent(eventToken);
}

// Bad parameters never hold the event back: with {oops or [1,2] the failure is logged and the
// event goes on without parameters. Absent or empty text does the same with no log line.
void OrvaneSDKPublic::trackAdjustEvent(const std::string& eventToken,
                                       const std::optional<std::string>& jsonString) {
  std::optional<Json> parameters;
  if (jsonString && !jsonString->empty()) {
    ParsedText parsed = parsePlatformJSON(*jsonString);
    if (parsed.value && parsed.value->is_object()) {
      // Moved out of parsed, which is fine because parsed.value is not read again after this.
      parameters = std::move(parsed.value);
    } else {
      // An array parses but names no parameters.
      KVLogUtils::error(KVLogTagAd, "[Adjust] trackAdjustEvent JSON 解析失败 eventId=%@ error=%@",
                        eventToken, parsed.error ? parsed.error->description() : "(null)");
    }
  }
  OVAdjustManager::sharedManager().trackAdjustEvent(eventToken, parameters);
}

// MARK: - In-house events

void OrvaneSDKPublic::reportEventWithName(const std::string& name, const Json& parameters) {
  reportEventWithNameStatic(name, parameters);
}

void OrvaneSDKPublic::reportEventWithNameStatic(const std::optional<std::string>& name,
                                                const Json& parameters) {
  // Anything that holds a value is written out: a dictionary as the event's attributes; any
  // other value is refused by the writer or by the text form's dictionary check.
  const bool holdsValue = !parameters.is_null() && !parameters.is_discarded() &&
                          !(parameters.is_structured() && parameters.empty());
  // Stays unset for null and for an empty dictionary or array, which then count as "no attributes"
  // and cause no warning further on.
  std::optional<std::string> text;
  if (holdsValue) {
    text = KVJSONUtils::jsonStringFromObject(parameters);
    // A value that cannot be written as JSON, such as one holding NaN, costs the event its
    // attributes but not its sending: the call below still runs, with no text.
    if (!text) {
      KVLogUtils::error(KVLogTagGeneral, "[EventReport] ❌ 参数序列化失败 - event=%@",
                        name.value_or("<nil>"));
    }
  }
  reportEventWithNameJsonString(name, text);
}

// The dictionary forms end here too, so the name check and the filling in of name and time happen
// in one place for all in-house events.
void OrvaneSDKPublic::reportEventWithNameJsonString(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& jsonString) {
  if (!name || name->empty()) {
    KVLogUtils::error(KVLogTagGeneral, "[EventReport] ❌ 事件名为空，放弃上报");
    return;
  }
  Json attributes = Json::object();
  if (jsonString && !jsonString->empty()) {
    // A bare value such as 5 gives no result here and is logged as a parse failure; [1,2] does
    // parse and is caught by the dictionary check.
    const std::optional<Json> parsed = KVJSONUtils::objectFromJSONString(*jsonString);
    if (!parsed) {
      KVLogUtils::warning(KVLogTagGeneral,
                          "[EventReport] ⚠️ 事件参数JSON解析失败 - event=%@", *name);
    } else if (!parsed->is_object()) {
      KVLogUtils::warning(KVLogTagGeneral,
                          "[EventReport] ⚠️ 事件参数需为字典类型 - event=%@", *name);
    } else {
      // Attributes are replaced only by an object, so the key lookups and insertions below always
      // work on one.
      attributes = *parsed;
    }
  }
  // The test is for the key, so a caller's own entry wins: {"event_time":5} keeps 5 and gets only
  // the name filled in.
  if (!attributes.contains("event_name")) attributes["event_name"] = *name;
  if (!attributes.contains("event_time")) {
    // Whole milliseconds, with the fraction cut and not rounded: 1700.2508 seconds becomes
    // 1700250.
    attributes["event_time"] =
        static_cast<int64_t>(std::trunc(platform::Clock::nowSeconds() * 1000.0));
  }
  // Tracked under the name argument even if the attributes carry another "event_name"; the two may
  // differ.
  KVEventReportManager::sharedManager().trackEventWithName(*name, attributes);
}

// MARK: - ThinkingData

void OrvaneSDKPublic::thinkingSetSuperPropertiesJsonStr(const Json& properties) {
  KVLogUtils::info(KVLogTagAPI, "🧠 设置公共属性 (%s)", kindOf(properties));
  // ThinkingData gets the argument as it came, before any parsing here, so text that fails to
  // parse below has already been passed to its manager.
  OVThinkingManager::sharedManager().thinkingSetSuperPropertiesJsonStr(properties);
  std::optional<Json> dictionary;
  if (properties.is_object()) {
    dictionary = properties;
  } else if (properties.is_string()) {
    ParsedText parsed = parsePlatformJSON(properties.get<std::string>());
    if (parsed.error) {
      KVLogUtils::error(KVLogTagAPI, "🧠 JSON解析失败: %@", parsed.error->description());
      return;
    }
    dictionary = std::move(parsed.value);
  }
  // Stops what must not touch the in-house common properties: a number or null leaves the
  // dictionary unset, [1] parses without error but is no object, and {} has nothing to set.
  if (!dictionary || !dictionary->is_object() || dictionary->empty()) return;
  KVEventReportManager::sharedManager().setCommonProperties(*dictionary);
}

void OrvaneSDKPublic::thinkingTrackEventWithKey(const std::string& key, const Json& properties) {
  KVLogUtils::info(KVLogTagAPI, "🧠 上报事件: %@ (%s)", key, kindOf(properties));
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(key, properties);
}

void OrvaneSDKPublic::thinkingTrackUserPropertiesJsonStr(const Json& properties) {
  KVLogUtils::info(KVLogTagAPI, "🧠 设置用户属性 (%s)", kindOf(properties));
  OVThinkingManager::sharedManager().thinkingTrackUserPropertiesJsonStr(properties);
}

void OrvaneSDKPublic::thinkingUser_setOnceWithKey(const std::string& key,
                                                  const std::string& value) {
  KVLogUtils::info(KVLogTagAPI, "🧠 设置一次性用户属性: %@", key);
  // The value is wrapped as a JSON string and not parsed, so "2026" stays text.
  OVThinkingManager::sharedManager().thinkingUser_setOnceWithKey(key, Json(value));
}

// MARK: - Level events

void OrvaneSDKPublic::SDK_Level_Start(int64_t level) { trackLevel(kLevelStart, level); }
void OrvaneSDKPublic::SDK_Level_Win(int64_t level) { trackLevel(kLevelWin, level); }
void OrvaneSDKPublic::SDK_Level_Lose(int64_t level) { trackLevel(kLevelLose, level); }
void OrvaneSDKPublic::SDK_Level_Enter(int64_t level) { trackLevel(kLevelEnter, level); }
void OrvaneSDKPublic::SDK_Level_Revive(int64_t level) { trackLevel(kLevelRevive, level); }
void OrvaneSDKPublic::SDK_Level_Retry(int64_t level) { trackLevel(kLevelRetry, level); }
void OrvaneSDKPublic::SDK_Level_Prop(int64_t level) { trackLevel(kLevelProp, level); }

// Sends no event. The second line comes from the global queue, and the first is logged before that
// block is queued, which fixes their order.
void OrvaneSDKPublic::runLevelEventTrackingTests() {
  KVLogUtils::info(KVLogTagSDKInit, "🧪 开始关卡埋点测试");
  platform::dispatch::globalQueue().async(
      [] { KVLogUtils::info(KVLogTagSDKInit, "🧪 关卡埋点测试完成"); });
}

// MARK: - Firebase

void OrvaneSDKPublic::logFirebaseEvent(const std::string& name, const Json& parameters) {
  KVLogUtils::info(KVLogTagSDKInit, "🔥 Firebase事件: %@", name);
  if (name.empty()) {
    KVLogUtils::error(KVLogTagSDKInit, "❌ Firebase事件名称不能为空");
    return;
  }
  OVFirebaseManager::shareFirebaseManager().logEvent(name, parameters);
}

// For an empty name the completion runs before this returns, on the caller's thread, with code -1.
// Otherwise it is handed to the manager, which decides when to call it.
void OrvaneSDKPublic::logFirebaseEvent(const std::string& name, const Json& parameters,
                                       const FirebaseCompletion& completion) {
  KVLogUtils::info(KVLogTagSDKInit, "🔥 Firebase事件: %@", name);
  if (name.empty()) {
    KVLogUtils::error(KVLogTagSDKInit, "❌ Firebase事件名称不能为空");
    // The completion may be empty; calling an empty std::function would throw.
    if (completion) completion(Error(kSDKErrorDomain, -1, "事件名称不能为空"));
    return;
  }
  OVFirebaseManager::shareFirebaseManager().logEvent(name, parameters, completion);
}

// The value comes first and the name second. Only the name is checked; an absent value is passed
// on to the manager.
void OrvaneSDKPublic::setFirebaseUserProperty(const std::optional<std::string>& value,
                                              const std::string& name) {
  KVLogUtils::info(KVLogTagSDKInit, "🔥 Firebase用户属性: %@", name);
  if (name.empty()) {
    KVLogUtils::error(KVLogTagSDKInit, "❌ Firebase用户属性名称不能为空");
    return;
  }
  OVFirebaseManager::shareFirebaseManager().setUserProperty(value, name);
}

void OrvaneSDKPublic::setFirebaseUserId(const std::optional<std::string>& userId) {
  // Logs a fingerprint in place of the user id, so the id itself is not written by this line.
  KVLogUtils::info(KVLogTagSDKInit, "🔥 Firebase用户ID: %@",
                   KVLogUtils::tokenFingerprintForLogging(userId));
  OVFirebaseManager::shareFirebaseManager().setUserId(userId);
}

}  // namespace orvane
