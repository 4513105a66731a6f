#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::adjust {

// One paid ad impression for the Adjust service: where the revenue came from (the mediation
// SDK's source name, e.g. "ironsource_sdk"), the amount, and the network, unit and placement
// that earned it, with parameters for the partners and callbacks (text values; a key added
// again takes the new value).
struct AdjustAdRevenue {
  AdjustAdRevenue() = default;
  explicit AdjustAdRevenue(std::string source);  // initWithSource:

  std::string source;
  std::optional<double> revenue;
  std::optional<std::string> currency;
  std::optional<int64_t> adImpressionsCount;
  std::optional<std::string> adRevenueNetwork;
  std::optional<std::string> adRevenueUnit;
  std::optional<std::string> adRevenuePlacement;
  Json partnerParameters = Json::object();
  Json callbackParameters = Json::object();

  void setRevenue(double amount, std::string currencyCode);  // setRevenue:currency:
  void setAdImpressionsCount(int64_t count);                 // setAdImpressionsCount:
  void setAdRevenueNetwork(std::string network);             // setAdRevenueNetwork:
  void setAdRevenueUnit(std::string unit);                   // setAdRevenueUnit:
  void setAdRevenuePlacement(std::string placement);         // setAdRevenuePlacement:
  // An empty key is ignored.
  void addPartnerParameter(const std::string& key, const std::string& value);
  void addCallbackParameter(const std::string& key, const std::string& value);

  // {"source", "partnerParameters", "callbackParameters"} and each other field when set:
  // "revenue", "currency", "adImpressionsCount", "adRevenueNetwork", "adRevenueUnit",
  // "adRevenuePlacement".
  Json toDictionary() const;
};

}  // namespace orvane::platform::vendors::adjust
