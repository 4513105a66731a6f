#include "platform/vendors/adjust/AdjustEvent.h"

#include <utility>

namespace orvane::platform::vendors::adjust {

AdjustEvent::AdjustEvent(std::string eventToken) : eventToken(std::move(eventToken)) {}

void AdjustEvent::setRevenue(double amount, std::string currencyCode) {
  revenue = amount;
  currency = std::move(currencyCode);
}

void AdjustEvent::addPartnerParameter(const std::string& key, const std::string& value) {
  if (!key.empty()) partnerParameters[key] = value;
}

void AdjustEvent::addCallbackParameter(const std::string& key, const std::string& value) {
  if (!key.empty()) callbackParameters[key] = value;
}

void AdjustEvent::setDeduplicationId(std::string id) { deduplicationId = std::move(id); }

Json AdjustEvent::toDictionary() const {
  Json dictionary{{"eventToken", eventToken}};
  if (revenue) dictionary["revenue"] = *revenue;
  if (currency) dictionary["currency"] = *currency;
  dictionary["partnerParameters"] = partnerParameters;
  dictionary["callbackParameters"] = callbackParameters;
  if (deduplicationId) dictionary["deduplicationId"] = *deduplicationId;
  return dictionary;
}

}  // namespace orvane::platform::vendors::adjust
