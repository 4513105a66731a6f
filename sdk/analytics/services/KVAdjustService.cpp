#include "sdk/analytics/services/KVAdjustService.h"

#include <utility>

#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

}  // namespace

KVAdjustService::KVAdjustService(Key)
    : adjustQueue_(platform::dispatch::Queue::serial("com.orvanesdk.adjust")) {
  KVLogUtils::info(kTag, "KVAdjustService initialized");
}

void KVAdjustService::setAdjustInitialized(bool initialized) {
  adjustInitialized_.store(initialized);
  KVLogUtils::info(kTag, "Adjust initialization status updated: %@", initialized ? "YES" : "NO");
}

KVAdjustResult KVAdjustService::trackEvent(std::string eventId) {
  return trackEventWithConfig(KVAdjustEventConfig::configWithEventId(std::move(eventId)));
}

KVAdjustResult KVAdjustService::trackEvent(std::string eventId, Json parameters) {
  return trackEventWithConfig(
      KVAdjustEventConfig::configWithEventId(std::move(eventId), std::move(parameters)));
}

KVAdjustResult KVAdjustService::trackRevenueEvent(std::string eventId,
                                                  std::optional<double> revenue,
                                                  std::optional<std::string> currency) {
  return trackEventWithConfig(
      KVAdjustEventConfig::configWithEventId(std::move(eventId), revenue, std::move(currency)));
}

KVAdjustResult KVAdjustService::trackEventWithConfig(
    const std::optional<KVAdjustEventConfig>& config) {
  if (!config) {
    KVLogUtils::error(kTag, "Adjust事件上报失败: 配置为空");
    return KVAdjustResult::failureWithCode(-1000, "事件配置不能为空");
  }
  if (!config->isValid()) {
    KVLogUtils::error(kTag, "Adjust事件上报失败: 配置无效 %@", config->description());
    return KVAdjustResult::failureWithCode(-1001, "事件配置无效");
  }
  if (!isAdjustInitialized()) {
    KVLogUtils::error(kTag, "Adjust事件上报失败: Adjust未初始化");
    return KVAdjustResult::failureWithCode(-1002, "Adjust未初始化");
  }
  KVLogUtils::info(kTag, "开始上报Adjust事件: %@", config->description());
  KVLogUtils::info(kTag, "模拟Adjust事件上报: eventId=%@", config->eventId);
  if (config->parameters.is_object() && !config->parameters.empty()) {
    KVLogUtils::info(kTag, "事件参数: %@", config->parameters);
  }
  if (config->revenue && config->currency) {
    KVLogUtils::info(kTag, "收入信息: %@ %@", Json(*config->revenue), *config->currency);
  }
  KVLogUtils::info(kTag, "Adjust事件上报成功: %@", config->eventId);
  return KVAdjustResult::successWithEventId(*config->eventId);
}

void KVAdjustService::trackEvent(std::string eventId, Completion completion) {
  trackEventWithConfig(KVAdjustEventConfig::configWithEventId(std::move(eventId)),
                       std::move(completion));
}

void KVAdjustService::trackEvent(std::string eventId, Json parameters, Completion completion) {
  trackEventWithConfig(
      KVAdjustEventConfig::configWithEventId(std::move(eventId), std::move(parameters)),
      std::move(completion));
}

void KVAdjustService::trackRevenueEvent(std::string eventId, std::optional<double> revenue,
                                        std::optional<std::string> currency,
                                        Completion completion) {
  trackEventWithConfig(
      KVAdjustEventConfig::configWithEventId(std::move(eventId), revenue, std::move(currency)),
      std::move(completion));
}

void KVAdjustService::trackEventWithConfig(std::optional<KVAdjustEventConfig> config,
                                           Completion completion) {
  adjustQueue_.async([weak = weak_from_this(), config = std::move(config),
                      completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    KVAdjustResult result = self->trackEventWithConfig(config);
    if (!completion) return;
    platform::dispatch::mainQueue().async(
        [completion = std::move(completion), result = std::move(result)] { completion(result); });
  });
}

}  // namespace orvane
