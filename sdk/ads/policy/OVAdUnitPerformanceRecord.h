#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The stored performance record of one ad unit: a dictionary under "QW_AdUnit_Performance_" +
// unit id in the user-defaults store. Its writers keep different fields (see OVCommercialManager);
// this reads the stored dictionary safely and gives the readers' defaults when none is stored.
struct OVAdUnitPerformanceRecord {
  static constexpr const char* KeyPrefix = "QW_AdUnit_Performance_";

  static std::string key(const std::string& adUnitId);
  // The stored dictionary; null when none (or not a dictionary) is stored.
  static Json stored(const std::string& adUnitId);
  // The stored dictionary, or the readers' defaults: "adUnitId" the id, "adType" "unknown",
  // counts 0, rates and money 0.0, "lastUpdate" 0.
  static Json read(const std::string& adUnitId);
  static void write(const std::string& adUnitId, const Json& record);
  static void remove(const std::string& adUnitId);

  // A field read as a number (0 when absent or not a number).
  static double number(const Json& record, const char* field);
  static int64_t count(const Json& record, const char* field);
};

}  // namespace orvane
