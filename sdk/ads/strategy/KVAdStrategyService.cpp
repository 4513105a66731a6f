/*
 * Sends the ad strategy request and routes its outcome. The call that takes ids checks them,
 * builds a request and passes it to the other call, which posts it. A completed exchange goes to
 * handleAnswer, which sorts it into malformed, refused or successful, and one that did not
 * complete goes to handleTransportFailure.
 */
#include "sdk/ads/strategy/KVAdStrategyService.h"

#include <utility>

#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using Answer = strategy_service::StrategyAnswer<KVAdStrategyResponse>;

using strategy_service::fail;

void failArgument(const KVAdStrategyService::Failure& failure, const Error& error) {
  strategy_service::failArgument("[KVAdStrategyService]", failure, error);
}

void handleAnswer(const KVNetworkResponse& answer, const KVAdStrategyService::Success& success,
                  const KVAdStrategyService::Failure& failure) {
  // `kind` decides which member may be dereferenced: the error for Malformed and Refused, the
  // response for Success.
  const Answer read =
      strategy_service::readAnswer<KVAdStrategyResponse>(KVAdStrategyService::kErrorDomain, answer);
  switch (read.kind) {
    case Answer::Kind::Malformed:
      KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] 响应数据解析失败: %@", answer.data);
      return fail(failure, *read.error);
    case Answer::Kind::Refused:
      KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] %@",
                        read.error->localizedDescription());
      return fail(failure, *read.error);
    // The other two cases return, so the code after the switch runs only with a response to read.
    case Answer::Kind::Success:
      break;
  }
  KVLogUtils::info(KVLogTagNetwork, "[KVAdStrategyService] 广告策略获取成功，场景数量: %lu",
                   static_cast<unsigned long>(read.response->data.size()));
  // Keep this ahead of the callback, because a caller may query the manager from inside `success`.
  KVAdStrategyManager::sharedManager().updateStrategiesFromResponse(read.response);
  // Calling an empty std::function throws, so a missing callback has to be tested for.
  if (success) success(*read.response);
}

// The request could not be completed: report the fallback, store what the manager can build
// without the server, then fail.
void handleTransportFailure(const KVNetworkResponse& answer,
                            const KVAdStrategyService::Failure& failure) {
  const Error error = strategy_service::transportError(KVAdStrategyService::kErrorDomain, answer,
                                                       "广告策略请求失败");
  // The same text goes to the log and into the event, so the two can be matched.
  const std::string text = error.localizedDescription();
  KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] 广告策略请求失败: %@", text);
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      "SDK_STRATEGY_FALLBACK", Json{{"w_interface_path", KVAdStrategyService::kPath},
                                    {"w_http_code", answer.statusCode},
                                    {"w_http_msg", text},
                                    {"w_action", "apply_default_sdk_config"}});
  // Keep this ahead of `fail`, so the fallback has been requested by the time the caller reacts.
  KVAdStrategyManager::sharedManager().applySDKStartupConfiguration();
  fail(failure, error);
}

}  // namespace

KVAdStrategyService& KVAdStrategyService::sharedService() { return ref(); }

std::shared_ptr<KVNetworkTask> KVAdStrategyService::getAdStrategyWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
    const Success& success, const Failure& failure) {
  if (auto error = strategy_service::argumentError(kErrorDomain, appId, uuid)) {
    failArgument(failure, *error);
    // A null task means the error was already reported through `failure` and nothing was sent, so
    // no later callback follows.
    return nullptr;
  }
  return getAdStrategyWithRequest(KVAdStrategyRequest::requestWithAppId(appId, uuid), success,
                                  failure);
}

std::shared_ptr<KVNetworkTask> KVAdStrategyService::getAdStrategyWithRequest(
    const std::optional<KVAdStrategyRequest>& request, const Success& success,
    const Failure& failure) {
  // Only an absent request is refused here. A request whose ids are missing passes, and
  // toDictionary() sends those as empty text; the check on ids belongs to getAdStrategyWithAppId.
  if (!request) {
    failArgument(failure, strategy_service::requestMissingError(kErrorDomain));
    return nullptr;
  }
  KVLogUtils::info(KVLogTagNetwork, "[KVAdStrategyService] 开始获取广告策略");
  KVLogUtils::debug(KVLogTagNetwork, "[KVAdStrategyService] 请求参数: %@", request->description());
  // The lambdas hold copies of the callbacks, since the caller's references may be gone when the
  // answer arrives. They do not capture `this`, so the service need not outlive the request.
  return LXHTTPService::POST(
      kPath, request->toDictionary(),
      [success, failure](const KVNetworkResponse& answer) {
        handleAnswer(answer, success, failure);
      },
      [failure](const KVNetworkResponse& answer) { handleTransportFailure(answer, failure); });
}

}  // namespace orvane
