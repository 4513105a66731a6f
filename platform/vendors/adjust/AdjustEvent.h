#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::adjust {

// One event for the Adjust service: its token, an optional revenue, and parameters for the
// partners and for the maker's callbacks (text values; a key added again takes the new value).
struct AdjustEvent {
  AdjustEvent() = default;
  explicit AdjustEvent(std::string eventToken);

  std::string eventToken;
  std::optional<double> revenue;
  std::optional<std::string> currency;
  Json partnerParameters = Json::object();
  Json callbackParameters = Json::object();
  // The service counts an event with an id it has seen before once.
  std::optional<std::string> deduplicationId;

  void setRevenue(double amount, std::string currencyCode);
  // An empty key is ignored.
  void addPartnerParameter(const std::string& key, const std::string& value);
  void addCallbackParameter(const std::string& key, const std::string& value);
  void setDeduplicationId(std::string id);

  // {"eventToken", "partnerParameters", "callbackParameters"} and, when set, "revenue",
  // "currency" and "deduplicationId".
  Json toDictionary() const;
};

}  // namespace orvane::platform::vendors::adjust
