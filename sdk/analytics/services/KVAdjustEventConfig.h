#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// An Adjust event as the logging-only event service takes it: the event token, optional partner
// parameters (a dictionary; null when none) and an optional revenue with its currency.
struct KVAdjustEventConfig {
  std::optional<std::string> eventId;
  Json parameters;  // null: none
  std::optional<double> revenue;
  std::optional<std::string> currency;

  static KVAdjustEventConfig configWithEventId(std::string eventId);  // configWithEventId:
  static KVAdjustEventConfig configWithEventId(std::string eventId,
                                               Json parameters);  // configWithEventId:parameters:
  static KVAdjustEventConfig configWithEventId(
      std::string eventId, std::optional<double> revenue,
      std::optional<std::string> currency);  // configWithEventId:revenue:currency:

  // A non-empty event id, and a non-empty currency whenever there is a revenue.
  bool isValid() const;
  std::string description() const;
};

// The answer of the event service.
struct KVAdjustResult {
  bool success = false;
  int64_t errorCode = 0;
  std::string errorMessage;
  std::string eventId;

  static KVAdjustResult successWithEventId(std::string eventId);  // successWithEventId:
  static KVAdjustResult failureWithCode(int64_t code,
                                        std::string message);  // failureWithCode:message:
  std::string description() const;
};

}  // namespace orvane
