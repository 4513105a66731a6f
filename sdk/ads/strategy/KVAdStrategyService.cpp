#include "sdk/ads/strategy/KVAdStrategyService.h"

#include <utility>

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

bool isBlank(const std::optional<std::string>& value) { return !value || value->empty(); }

void failArgument(const KVAdStrategyService::Failure& failure, int64_t code, const char* message) {
  KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] %s", message);
  if (failure) failure(Error::withDescription(KVAdStrategyService::kErrorDomain, code, message));
}

void handleAnswer(const KVNetworkResponse& answer, const KVAdStrategyService::Success& success,
                  const KVAdStrategyService::Failure& failure) {
  std::optional<KVAdStrategyResponse> response;
  if (answer.data) response = KVAdStrategyResponse::responseFromDictionary(*answer.data);
  if (!response) {
    KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] 响应数据解析失败: %@", answer.data);
    if (failure) {
      failure(Error::withDescription(KVAdStrategyService::kErrorDomain,
                                     KVAdStrategyService::kErrorMalformedResponse,
                                     "响应数据解析失败"));
    }
    return;
  }
  if (!response->isSuccess()) {
    const std::string message =
        format("服务器返回错误: %@ (code: %ld)", response->message, response->code);
    KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] %@", message);
    if (failure) {
      failure(Error::withDescription(KVAdStrategyService::kErrorDomain, response->code, message));
    }
    return;
  }
  KVLogUtils::info(KVLogTagNetwork, "[KVAdStrategyService] 广告策略获取成功，场景数量: %lu",
                   static_cast<unsigned long>(response->data.size()));
  KVAdStrategyManager::sharedManager().updateStrategiesFromResponse(response);
  if (success) success(*response);
}

// The request could not be completed: report the fallback, store what the manager can build
// without the server, then fail.
void handleTransportFailure(const KVNetworkResponse& answer,
                            const KVAdStrategyService::Failure& failure) {
  const Error error = answer.error.value_or(Error::withDescription(
      KVAdStrategyService::kErrorDomain, answer.statusCode, "广告策略请求失败"));
  const std::string text = error.localizedDescription();
  KVLogUtils::error(KVLogTagNetwork, "[KVAdStrategyService] 广告策略请求失败: %@", text);
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      "SDK_STRATEGY_FALLBACK", Json{{"w_interface_path", KVAdStrategyService::kPath},
                                    {"w_http_code", answer.statusCode},
                                    {"w_http_msg", text},
                                    {"w_action", "apply_default_sdk_config"}});
  KVAdStrategyManager::sharedManager().applySDKStartupConfiguration();
  if (failure) failure(error);
}

}  // namespace

KVAdStrategyService& KVAdStrategyService::sharedService() { return ref(); }

std::shared_ptr<KVNetworkTask> KVAdStrategyService::getAdStrategyWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
    Success success, Failure failure) {
  if (isBlank(appId)) {
    failArgument(failure, kErrorAppIdMissing, "appId不能为空");
    return nullptr;
  }
  if (isBlank(uuid)) {
    failArgument(failure, kErrorUUIDMissing, "uuid不能为空");
    return nullptr;
  }
  return getAdStrategyWithRequest(KVAdStrategyRequest::requestWithAppId(appId, uuid),
                                  std::move(success), std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVAdStrategyService::getAdStrategyWithRequest(
    const std::optional<KVAdStrategyRequest>& request, Success success, Failure failure) {
  if (!request) {
    failArgument(failure, kErrorRequestMissing, "请求参数不能为空");
    return nullptr;
  }
  KVLogUtils::info(KVLogTagNetwork, "[KVAdStrategyService] 开始获取广告策略");
  KVLogUtils::debug(KVLogTagNetwork, "[KVAdStrategyService] 请求参数: %@", request->description());
  return LXHTTPService::POST(
      kPath, request->toDictionary(),
      [success, failure](const KVNetworkResponse& answer) {
        handleAnswer(answer, success, failure);
      },
      [failure](const KVNetworkResponse& answer) { handleTransportFailure(answer, failure); });
}

}  // namespace orvane
