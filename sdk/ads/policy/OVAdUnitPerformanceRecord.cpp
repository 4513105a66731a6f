/*
 * Keeps one performance dictionary per ad unit in user defaults, with reading, writing and
 * removing all going through the same key(). A write replaces the whole dictionary, so a caller
 * changing one field has to start from the stored record to keep the others. The number and count
 * accessors turn absent, non-numeric or non-finite fields into 0, so readers need no checks of
 * their own.
 */
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"

#include <cmath>
#include <limits>

#include "platform/base/JsonMember.h"
#include "platform/system/UserDefaults.h"

namespace orvane {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

}  // namespace

std::string OVAdUnitPerformanceRecord::key(const std::string& adUnitId) {
  return KeyPrefix + adUnitId;
}

Json OVAdUnitPerformanceRecord::stored(const std::string& adUnitId) {
  const auto record = defaults().dictionaryForKey(key(adUnitId));
  return record ? *record : Json();
}

Json OVAdUnitPerformanceRecord::read(const std::string& adUnitId) {
  Json record = stored(adUnitId);
  // A stored dictionary is returned as it is, without the defaults merged in, so single fields may
  // still be absent; number() and count() cover that.
  if (record.is_object()) return record;
  return {{"adUnitId", adUnitId},  {"adType", "unknown"}, {"totalRequests", 0}, {"totalShows", 0},
          {"successShows", 0},     {"totalRevenue", 0.0}, {"averageECPM", 0.0}, {"fillRate", 0.0},
          {"averageRevenue", 0.0}, {"lastUpdate", 0}};
}

void OVAdUnitPerformanceRecord::write(const std::string& adUnitId, const Json& record) {
  defaults().setObject(record, key(adUnitId));
  defaults().synchronize();
}

void OVAdUnitPerformanceRecord::remove(const std::string& adUnitId) {
  defaults().removeObjectForKey(key(adUnitId));
}

double OVAdUnitPerformanceRecord::number(const Json& record, const char* field) {
  const Json* value = jsonMember(record, field);
  if (!value || !value->is_number()) return 0.0;
  const double number = value->get<double>();
  // NaN and infinity become 0 so that they cannot spread through a caller's sums and comparisons.
  return std::isfinite(number) ? number : 0.0;
}

int64_t OVAdUnitPerformanceRecord::count(const Json& record, const char* field) {
  const Json* value = jsonMember(record, field);
  if (!value || !value->is_number()) return 0;
  // Integers skip the conversion through double, which would lose exactness above 2^53.
  if (value->is_number_integer()) return value->get<int64_t>();
  const double number = value->get<double>();
  if (!std::isfinite(number)) return 0;
  // Clamped so that a damaged value cannot overflow the conversion.
  constexpr double kLimit = 9.0e18;
  // The limit lies just below the int64_t maximum of about 9.22e18, so 1e30 yields
  // 9000000000000000000. Fractions are cut toward zero: 3.9 gives 3.
  return static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, number)));
}

}  // namespace orvane
