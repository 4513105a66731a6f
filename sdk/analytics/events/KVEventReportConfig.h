#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The event pipeline's batching configuration, as the event server hands it out. Values of 0 or
// less are kept as they came; the pipeline turns them into its own defaults where it uses them.
struct KVEventReportConfig {
  std::vector<std::string> immediateEventNames;
  int64_t periodSeconds = 0;
  int64_t batchSize = 0;

  KVEventReportConfig() = default;
  // initWithImmediateEventNames:periodSeconds:batchSize: (none gives an empty list)
  KVEventReportConfig(std::optional<std::vector<std::string>> names, int64_t period, int64_t batch);

  // Camel-case keys first, then snake-case ones; none unless `dictionary` is an object.
  static std::optional<KVEventReportConfig> configFromDictionary(const Json& dictionary);

  Json toDictionary() const;
  // "<KVEventReportConfig: 0x…> immediate=[…] period=… batch=…"
  std::string description() const;

  bool operator==(const KVEventReportConfig& other) const {
    return immediateEventNames == other.immediateEventNames &&
           periodSeconds == other.periodSeconds && batchSize == other.batchSize;
  }
};

namespace event_detail {
// The integer value of a server value: a number (fraction dropped, saturated) or a numeric
// string; none for anything else.
std::optional<int64_t> integerValue(const Json& value);
}  // namespace event_detail

}  // namespace orvane
