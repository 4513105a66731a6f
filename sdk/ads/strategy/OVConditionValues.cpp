/*
 * Reads server conditions as integers, doubles or switches. The numeric readers all end in
 * KVJSONUtils, a lone value being wrapped in a dictionary first, so both overloads convert alike;
 * the switch reader handles booleans, numbers and words itself and leaves other text to the
 * integer reader.
 */
#include "sdk/ads/strategy/OVConditionValues.h"

#include "platform/base/AsciiText.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr std::string_view kKey = "value";

// KVJSONUtils holds the one reading of numbers and numeric text; a value is read as the only
// member of a dictionary.
Json wrapped(const Json* value) {
  Json holder = Json::object();
  if (value) holder[kKey] = *value;
  return holder;
}

}  // namespace

int64_t ov_banner_integerValue(const Json* value) {
  if (!value) return 0;
  return KVJSONUtils::safeIntegerFromDictionary(wrapped(value), kKey);
}

double ov_interstitial_doubleValue(const Json* value) {
  if (!value) return 0;
  return KVJSONUtils::safeDoubleFromDictionary(wrapped(value), kKey);
}

int64_t ov_banner_integerValue(const Json& conditions, std::string_view key) {
  return KVJSONUtils::safeIntegerFromDictionary(conditions, key);
}

double ov_interstitial_doubleValue(const Json& conditions, std::string_view key) {
  return KVJSONUtils::safeDoubleFromDictionary(conditions, key);
}

bool ov_banner_boolValue(const Json* value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Compared as a double, so 0.5 is on although its integer reading is 0.
  if (value->is_number()) return value->get<double>() != 0;
  if (!value->is_string()) return false;
  const std::string lowered = asciiLowercased(value->get_ref<const std::string&>());
  // The words need their own test, because text that is not numeric reads as 0 and would be off.
  if (lowered == "true" || lowered == "yes") return true;
  return ov_banner_integerValue(value) != 0;
}

bool ov_banner_boolValue(const Json& conditions, std::string_view key) {
  return ov_banner_boolValue(KVJSONUtils::member(conditions, key));
}

}  // namespace orvane
