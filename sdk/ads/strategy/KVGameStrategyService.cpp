/*
 * Sends the game-strategy form and turns what comes back into one call of either callback. The
 * entry taking an app id and a uuid checks them, builds a request record and passes it to the
 * entry taking a record, which logs and posts it. An answer that arrives goes through
 * handleAnswer, where readAnswer sorts it into malformed, refused or success; a request that fails
 * on the way skips that and goes to the failure callback.
 */
#include "sdk/ads/strategy/KVGameStrategyService.h"

#include <utility>

#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

namespace {

using Answer = strategy_service::StrategyAnswer<KVGameStrategyResponse>;

using strategy_service::fail;

void failArgument(const KVGameStrategyService::Failure& failure, const Error& error) {
  strategy_service::failArgument("[KVGameStrategyService]", failure, error);
}

void handleAnswer(const KVNetworkResponse& answer, const KVGameStrategyService::Success& success,
                  const KVGameStrategyService::Failure& failure) {
  // Success here means only that an answer arrived: its code has not been read yet, so a refused
  // answer logs this line too.
  KVLogUtils::info(KVLogTagNetwork, "GameStrategy response success: %@", answer.data);
  const Answer read = strategy_service::readAnswer<KVGameStrategyResponse>(
      KVGameStrategyService::kErrorDomain, answer);
  switch (read.kind) {
    case Answer::Kind::Malformed:
      KVLogUtils::error(KVLogTagNetwork, "GameStrategy response parsing failed: %@", answer.data);
      // Reading the error without a check relies on readAnswer setting it for both kinds that are
      // not Success.
      return fail(failure, *read.error);
    case Answer::Kind::Refused:
      KVLogUtils::error(KVLogTagNetwork, "GameStrategy request failed: %@",
                        read.error->localizedDescription());
      return fail(failure, *read.error);
    case Answer::Kind::Success:
      // The one case that leaves the switch, so the lines below run only with a response whose
      // code is 200.
      break;
  }
  KVLogUtils::info(KVLogTagNetwork, "GameStrategy parsed response: %@",
                   read.response->description());
  if (success) success(*read.response);
}

}  // namespace

KVGameStrategyService& KVGameStrategyService::sharedService() { return ref(); }

std::shared_ptr<KVNetworkTask> KVGameStrategyService::getGameStrategyWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
    const Success& success, const Failure& failure) {
  if (auto error = strategy_service::argumentError(kErrorDomain, appId, uuid)) {
    failArgument(failure, *error);
    // No task exists when nothing was sent, so callers must expect null, by which time the failure
    // callback has already run.
    return nullptr;
  }
  return getGameStrategyWithRequest(KVGameStrategyRequest::requestWithAppId(appId, uuid), success,
                                    failure);
}

std::shared_ptr<KVNetworkTask> KVGameStrategyService::getGameStrategyWithRequest(
    const std::optional<KVGameStrategyRequest>& request, const Success& success,
    const Failure& failure) {
  if (!request) {
    failArgument(failure, strategy_service::requestMissingError(kErrorDomain));
    return nullptr;
  }
  const Json parameters = request->toDictionary();
  KVLogUtils::info(KVLogTagNetwork, "GameStrategy request parameters: %@",
                   QWNetworkUtils::redactedForLogging(parameters));
  KVLogUtils::info(KVLogTagNetwork, "GameStrategy request URL: %@",
                   LXHTTPService::currentConfig().currentBaseURL() + kPath);
  // Both lambdas copy the callbacks, because the references passed in may be gone by the time the
  // answer arrives.
  return LXHTTPService::POST(
      kPath, parameters,
      [success, failure](const KVNetworkResponse& answer) {
        handleAnswer(answer, success, failure);
      },
      [failure](const KVNetworkResponse& answer) {
        // No fallback here: the game strategy has nothing to fall back to.
        const Error error =
            strategy_service::transportError(kErrorDomain, answer, "游戏策略请求失败");
        KVLogUtils::error(KVLogTagNetwork, "GameStrategy network error: %@",
                          error.localizedDescription());
        fail(failure, error);
      });
}

}  // namespace orvane
