#include "platform/vendors/adjust/AdjustAdRevenue.h"

#include <utility>

namespace orvane::platform::vendors::adjust {

AdjustAdRevenue::AdjustAdRevenue(std::string source) : source(std::move(source)) {}

void AdjustAdRevenue::setRevenue(double amount, std::string currencyCode) {
  revenue = amount;
  currency = std::move(currencyCode);
}

void AdjustAdRevenue::setAdImpressionsCount(int64_t count) { adImpressionsCount = count; }

void AdjustAdRevenue::setAdRevenueNetwork(std::string network) {
  adRevenueNetwork = std::move(network);
}

void AdjustAdRevenue::setAdRevenueUnit(std::string unit) { adRevenueUnit = std::move(unit); }

void AdjustAdRevenue::setAdRevenuePlacement(std::string placement) {
  adRevenuePlacement = std::move(placement);
}

void AdjustAdRevenue::addPartnerParameter(const std::string& key, const std::string& value) {
  if (!key.empty()) partnerParameters[key] = value;
}

void AdjustAdRevenue::addCallbackParameter(const std::string& key, const std::string& value) {
  if (!key.empty()) callbackParameters[key] = value;
}

Json AdjustAdRevenue::toDictionary() const {
  Json dictionary{{"source", source}};
  if (revenue) dictionary["revenue"] = *revenue;
  if (currency) dictionary["currency"] = *currency;
  if (adImpressionsCount) dictionary["adImpressionsCount"] = *adImpressionsCount;
  if (adRevenueNetwork) dictionary["adRevenueNetwork"] = *adRevenueNetwork;
  if (adRevenueUnit) dictionary["adRevenueUnit"] = *adRevenueUnit;
  if (adRevenuePlacement) dictionary["adRevenuePlacement"] = *adRevenuePlacement;
  dictionary["partnerParameters"] = partnerParameters;
  dictionary["callbackParameters"] = callbackParameters;
  return dictionary;
}

}  // namespace orvane::platform::vendors::adjust
