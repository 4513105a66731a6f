#include "sdk/analytics/services/KVAdjustEventConfig.h"

#include <utility>

#include "platform/base/format.h"

namespace orvane {

KVAdjustEventConfig KVAdjustEventConfig::configWithEventId(std::string eventId) {
  KVAdjustEventConfig config;
  config.eventId = std::move(eventId);
  return config;
}

KVAdjustEventConfig KVAdjustEventConfig::configWithEventId(std::string eventId, Json parameters) {
  KVAdjustEventConfig config = configWithEventId(std::move(eventId));
  config.parameters = std::move(parameters);
  return config;
}

KVAdjustEventConfig KVAdjustEventConfig::configWithEventId(std::string eventId,
                                                           std::optional<double> revenue,
                                                           std::optional<std::string> currency) {
  KVAdjustEventConfig config = configWithEventId(std::move(eventId));
  config.revenue = revenue;
  config.currency = std::move(currency);
  return config;
}

bool KVAdjustEventConfig::isValid() const {
  if (!eventId || eventId->empty()) return false;
  return !revenue || (currency && !currency->empty());
}

std::string KVAdjustEventConfig::description() const {
  std::string text = format("KVAdjustEventConfig{eventId=%@", eventId);
  if (!parameters.is_null()) text += format(", parameters=%@", parameters);
  if (revenue) text += format(", revenue=%@", Json(*revenue));
  if (currency) text += format(", currency=%@", *currency);
  return text + "}";
}

KVAdjustResult KVAdjustResult::successWithEventId(std::string eventId) {
  KVAdjustResult result;
  result.success = true;
  result.eventId = std::move(eventId);
  return result;
}

KVAdjustResult KVAdjustResult::failureWithCode(int64_t code, std::string message) {
  KVAdjustResult result;
  result.errorCode = code;
  result.errorMessage = std::move(message);
  return result;
}

std::string KVAdjustResult::description() const {
  if (success) return format("KVAdjustResult{success=YES, eventId=%@}", eventId);
  return format("KVAdjustResult{success=NO, errorCode=%ld, errorMessage=%@}", errorCode,
                errorMessage);
}

}  // namespace orvane
