// The requests to the API server the facade makes on the application's behalf: the ad strategy,
// the game strategy and the push-token upload.

#include <optional>
#include <string>
#include <utility>

#include "platform/base/Description.h"
#include "platform/dispatch/Queue.h"
#include "platform/vendors/adjust/Adjust.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/KVAdStrategyService.h"
#include "sdk/ads/strategy/KVGameStrategyService.h"
#include "sdk/analytics/push/KVFCMService.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAPI;
constexpr const char* kAppIdMissing = "AppId不能为空";
constexpr const char* kUUIDMissing = "UUID不能为空，请先登录或传入有效的UUID";
constexpr const char* kTokenMissing = "FCM令牌不能为空";

// The argument error codes of one request: its app id, UUID and push token.
struct ArgumentCodes {
  const char* operation;
  int64_t appId;
  int64_t uuid;
  // 0 marks a request that takes no token.
  int64_t token;
};
// The numbers follow a pattern: the thousands pick the operation, and the last digit is 1 for the
// app id, 2 for the UUID and 3 for the token.
constexpr ArgumentCodes kAdStrategyCodes{"getAdStrategy", 2001, 2002, 0};
constexpr ArgumentCodes kGameStrategyCodes{"getGameStrategy", 3001, 3002, 0};
constexpr ArgumentCodes kFCMTokenCodes{"uploadFCMToken", 4001, 4002, 4003};

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// Logs the failure and builds the error in one step, so a refused argument always leaves a line in
// the log.
Error argumentError(const ArgumentCodes& codes, int64_t code, const char* message) {
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %s: %s", codes.operation, message);
  return Error(OrvaneSDKPublic::kErrorDomain, code, message);
}

// The given UUID, else the logged-in user's; the fallback reaches the log only as its
// fingerprint, since the device identity is the guest login's credential.
std::optional<std::string> requestUUID(const ArgumentCodes& codes,
                                       const std::optional<std::string>& uuid) {
  if (!isEmpty(uuid)) return uuid;
  std::optional<std::string> current = KVAPIManager::sharedManager().getCurrentUserUUID();
  KVLogUtils::info(
      kTag, "[OrvaneSDKPublic] %s: 未传入UUID，使用当前用户UUID: %@", codes.operation,
      isEmpty(current) ? std::string("无") : KVLogUtils::tokenFingerprintForLogging(current));
  // An empty string from the manager counts as none, so checkArguments reports the missing UUID
  // and no empty one is sent.
  if (isEmpty(current)) return std::nullopt;
  return current;
}

// Checks the app id and the UUID (falling back to the current user's); the error when one is
// missing, the UUID to send otherwise.
std::optional<Error> checkArguments(const ArgumentCodes& codes,
                                    const std::optional<std::string>& appId,
                                    std::optional<std::string>& uuid) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] %s: 开始请求", codes.operation);
  // The app id is checked before the UUID is looked up, so when both are missing the app id's code
  // is reported, as with 2001 rather than 2002.
  if (isEmpty(appId)) return argumentError(codes, codes.appId, kAppIdMissing);
  // `uuid` is both input and output: the caller's variable ends up holding the value to send.
  uuid = requestUUID(codes, uuid);
  if (!uuid) return argumentError(codes, codes.uuid, kUUIDMissing);
  return std::nullopt;
}

// Posts `work` to the main queue.
template <class Work>
void onMain(Work work) {
  platform::dispatch::mainQueue().async(std::move(work));
}

// A value as received, as the text the profile's identifier lists hold.
std::string identifierText(const std::optional<Json>& value) {
  // A missing id gives an empty string; a number becomes its digits, so 42 gives "42".
  if (!value || value->is_null()) return "";
  return orvane::description(*value);
}

// Members of `additional` win over those with the same key in `into`; a missing or non-object
// `additional` changes nothing.
Json mergedMembers(Json into, const std::optional<Json>& additional) {
  if (additional && additional->is_object()) {
    for (const auto& [key, value] : additional->items()) into[key] = value;
  }
  return into;
}

// Fields that are absent from the strategy are left out rather than written as null. Only rate, a
// plain value, is written every time. The id keeps the JSON type it was received with.
Json gameStrategyDictionary(const KVGameStrategy& strategy) {
  Json entry = Json::object();
  if (strategy.strategy_id) entry["strategyId"] = *strategy.strategy_id;
  entry["rate"] = strategy.rate;
  if (const auto& conditions = strategy.conditions) {
    // Starts as an object, so conditions that are present but empty come out as {} and not null.
    Json named = Json::object();
    if (conditions->cur_level) named["curLevel"] = *conditions->cur_level;
    if (conditions->level_interval) named["levelInterval"] = *conditions->level_interval;
    if (conditions->ad_mob_first) named["adMobFirst"] = *conditions->ad_mob_first;
    entry["conditions"] = mergedMembers(std::move(named), conditions->additionalConditions);
  }
  if (const auto& actions = strategy.actions) {
    Json named = Json::object();
    if (actions->level_combine) named["levelCombine"] = *actions->level_combine;
    entry["actions"] = mergedMembers(std::move(named), actions->additionalActions);
  }
  return entry;
}

// The game's form of the answer; every strategy id joins the player's profile on the way.
Json gameStrategyDictionaries(const KVGameStrategyResponse& response) {
  Json scenes = Json::array();
  for (const KVGameSceneStrategy& scene : response.data) {
    Json strategies = Json::array();
    for (const KVGameStrategy& strategy : scene.strategy) {
      // Runs for strategies without an id too, passing an empty string. The id joins the profile
      // as text, while the game's entry below keeps it as received.
      OVUserProfileManager::sharedManager().appendGameStrategyIdentifier(
          identifierText(strategy.strategy_id));
      strategies.push_back(gameStrategyDictionary(strategy));
    }
    // Every scene gets all six keys: missing names become "", and a country or channels value that
    // is not an array becomes [], so the game need not test for absence.
    scenes.push_back({{"sceneName", scene.scene_name.value_or("")},
                      {"sceneDesc", scene.scene_desc.value_or("")},
                      {"country", scene.country.is_array() ? scene.country : Json::array()},
                      {"userType", scene.user_type},
                      {"channels", scene.channels.is_array() ? scene.channels : Json::array()},
                      {"strategies", std::move(strategies)}});
  }
  return scenes;
}

// Draws on two sources: the ad_sdk callback parameter comes from the strategy manager's start-up
// config and not from `response`, while the profile's ids come from the scenes in `response`.
void adStrategyFetched(const KVAdStrategyResponse& response) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ 广告策略请求成功: %@", response.message);
  const std::optional<KVSDKStartupConfig> config =
      KVAdStrategyManager::sharedManager().getSDKStartupConfig();
  if (config && config->sdk_config_sdk_type && !config->sdk_config_sdk_type->is_null()) {
    platform::vendors::adjust::Adjust::addGlobalCallbackParameter(
        "ad_sdk", orvane::description(*config->sdk_config_sdk_type));
  }
  for (const KVAdSceneStrategy& scene : response.data) {
    for (const KVAdStrategy& strategy : scene.strategy) {
      if (!strategy.strategy_id || strategy.strategy_id->is_null()) continue;
      OVUserProfileManager::sharedManager().appendAdStrategyIdentifier(
          identifierText(strategy.strategy_id));
    }
  }
}

void logFailure(const ArgumentCodes& codes, const Error& error) {
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %s 失败: %@", codes.operation,
                    error.localizedDescription());
}

}  // namespace

// Argument errors call `completion` directly, before this returns and on the caller's thread. Once
// the service has the request, its success or failure is delivered through the main queue. The
// three request methods follow the same course, and each allows an empty completion.
void OrvaneSDKPublic::getAdStrategyWithAppId(const std::optional<std::string>& appId,
                                             const std::optional<std::string>& uuid,
                                             const AdStrategyCompletion& completion) {
  // A working copy, because checkArguments may replace it with the current user's UUID while
  // `uuid` is const.
  std::optional<std::string> sent = uuid;
  if (auto error = checkArguments(kAdStrategyCodes, appId, sent)) {
    if (completion) completion(false, std::nullopt, error);
    return;
  }
  KVAdStrategyService::sharedService().getAdStrategyWithAppId(
      appId, sent,
      [completion](const KVAdStrategyResponse& response) {
        // Done in the service's callback, ahead of the post, so the ids and ad_sdk are recorded
        // before the caller's completion runs, and also when there is no completion.
        adStrategyFetched(response);
        // The response is captured by copy: the posted work may run after this callback has
        // returned, when the reference need no longer be valid.
        onMain([completion, response] {
          if (completion) completion(true, response, std::nullopt);
        });
      },
      [completion](const Error& error) {
        logFailure(kAdStrategyCodes, error);
        onMain([completion, error] {
          if (completion) completion(false, std::nullopt, error);
        });
      });
}

void OrvaneSDKPublic::getGameStrategyWithAppId(const std::optional<std::string>& appId,
                                               const std::optional<std::string>& uuid,
                                               const GameStrategyCompletion& completion) {
  std::optional<std::string> sent = uuid;
  if (auto error = checkArguments(kGameStrategyCodes, appId, sent)) {
    // The data is JSON null on failure, which sets it apart from the empty array that an answer
    // without scenes gives.
    if (completion) completion(false, nullptr, error);
    return;
  }
  KVGameStrategyService::sharedService().getGameStrategyWithAppId(
      appId, sent,
      [completion](const KVGameStrategyResponse& response) {
        KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ 游戏策略请求成功: %@", response.message);
        // The conversion also appends the strategy ids to the profile. It is finished here, so
        // only the resulting array travels to the main queue.
        Json strategies = gameStrategyDictionaries(response);
        onMain([completion, strategies = std::move(strategies)] {
          if (completion) completion(true, strategies, std::nullopt);
        });
      },
      [completion](const Error& error) {
        logFailure(kGameStrategyCodes, error);
        onMain([completion, error] {
          if (completion) completion(false, nullptr, error);
        });
      });
}

void OrvaneSDKPublic::uploadFCMTokenWithAppId(const std::optional<std::string>& appId,
                                              const std::optional<std::string>& uuid,
                                              const std::optional<std::string>& fcmToken,
                                              const FCMTokenCompletion& completion) {
  std::optional<std::string> sent = uuid;
  std::optional<Error> error = checkArguments(kFCMTokenCodes, appId, sent);
  // The token is looked at only when the other arguments have passed, so the first error in the
  // order app id, UUID, token is kept: an empty app id with an empty token gives 4001.
  if (!error && isEmpty(fcmToken)) {
    error = argumentError(kFCMTokenCodes, kFCMTokenCodes.token, kTokenMissing);
  }
  if (error) {
    if (completion) completion(false, std::nullopt, error);
    return;
  }
  KVFCMService::sharedService().uploadFCMTokenWithAppId(
      appId, sent, fcmToken,
      [completion](const KVFCMResponse& response) {
        KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ FCM令牌上传成功: %@", response.message);
        onMain([completion, message = response.message] {
          if (completion) completion(true, message, std::nullopt);
        });
      },
      [completion](const Error& failure) {
        logFailure(kFCMTokenCodes, failure);
        onMain([completion, failure] {
          if (completion) completion(false, std::nullopt, failure);
        });
      });
}

}  // namespace orvane
