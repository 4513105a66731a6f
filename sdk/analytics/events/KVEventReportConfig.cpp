#include "sdk/analytics/events/KVEventReportConfig.h"

#include <cmath>
#include <limits>

#include "platform/base/format.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace event_detail {

std::optional<int64_t> integerValue(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(u);
    }
    return value.get<int64_t>();
  }
  if (value.is_number_float() || value.is_string()) {
    // The JSON utilities read numeric text with the POSIX rules and saturate huge values.
    const Json holder = {{"v", value}};
    if (!KVJSONUtils::safeNumberFromDictionary(holder, "v")) return std::nullopt;
    if (value.is_number_float() && !std::isfinite(value.get<double>())) return std::nullopt;
    return KVJSONUtils::safeIntegerFromDictionary(holder, "v");
  }
  return std::nullopt;
}

}  // namespace event_detail

namespace {

// The first key when it holds a number; else the second when present; else the first.
int64_t numberOf(const Json& dictionary, const char* camel, const char* snake) {
  const Json* value = KVJSONUtils::member(dictionary, camel);
  if (!value || !value->is_number()) {
    if (const Json* other = KVJSONUtils::member(dictionary, snake); other && !other->is_null())
      value = other;
  }
  if (!value) return 0;
  return event_detail::integerValue(*value).value_or(0);
}

}  // namespace

KVEventReportConfig::KVEventReportConfig(std::optional<std::vector<std::string>> names,
                                         int64_t period, int64_t batch)
    : immediateEventNames(names ? std::move(*names) : std::vector<std::string>{}),
      periodSeconds(period),
      batchSize(batch) {}

std::optional<KVEventReportConfig> KVEventReportConfig::configFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventReportConfig config;
  const Json* names = KVJSONUtils::member(dictionary, "immediateEventNames");
  if (!names || !names->is_array())
    names = KVJSONUtils::member(dictionary, "immediate_event_names");
  if (names && names->is_array()) {
    for (const Json& name : *names) {
      if (name.is_string() && !name.get<std::string>().empty()) {
        config.immediateEventNames.push_back(name.get<std::string>());
      }
    }
  }
  config.periodSeconds = numberOf(dictionary, "periodSeconds", "period_seconds");
  config.batchSize = numberOf(dictionary, "batchSize", "batch_size");
  return config;
}

Json KVEventReportConfig::toDictionary() const {
  return Json{{"immediateEventNames", immediateEventNames},
              {"periodSeconds", periodSeconds},
              {"batchSize", batchSize}};
}

std::string KVEventReportConfig::description() const {
  return format("<%@: %p> immediate=%@ period=%ld batch=%ld", "KVEventReportConfig",
                static_cast<const void*>(this), Json(immediateEventNames), periodSeconds,
                batchSize);
}

}  // namespace orvane
