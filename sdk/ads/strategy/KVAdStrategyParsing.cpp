/*
 * Reads single members out of received JSON and turns loosely typed values into the kind a
 * strategy record wants. Lookups go through KVJSONUtils::member, which gives a null pointer for a
 * missing key, and each reader maps that to its own default. Text is converted by the
 * KVSDKStartupConfig rules, so all the records agree on what a text number or a text boolean
 * means.
 */
#include "sdk/ads/strategy/KVAdStrategyParsing.h"

#include <algorithm>
#include <string>

#include "platform/base/Description.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane::strategy_parsing {

namespace {

// Booleans count as numbers, so numberMember hands on true as true, while integerMember turns it
// into 1.
bool isNumber(const Json& value) { return value.is_number() || value.is_boolean(); }

bool isNamed(std::initializer_list<std::string_view> names, std::string_view key) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace

const Json* member(const Json& dictionary, std::string_view key) {
  return KVJSONUtils::member(dictionary, key);
}

std::optional<Json> receivedMember(const Json& dictionary, std::string_view key) {
  if (const Json* value = KVJSONUtils::member(dictionary, key)) return *value;
  return std::nullopt;
}

int64_t integerMember(const Json& dictionary, std::string_view key, bool logMismatch,
                      std::string_view logPrefix) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return 0;
  if (value->is_string() || isNumber(*value)) return KVSDKStartupConfig::integerFromValue(*value);
  // A present null gets this far and can be logged; a missing key has already returned 0 silently.
  if (logMismatch) logTypeMismatch(key, *value, logPrefix);
  return 0;
}

std::string messageMember(const Json& dictionary, std::string_view key) {
  // A message of another kind is kept as its text; a null one is no message.
  const Json* message = KVJSONUtils::member(dictionary, key);
  if (!message || message->is_null()) return "";
  return orvane::description(*message);
}

std::optional<Json> numberMember(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (isNumber(*value)) return *value;
  // "5" becomes 5 and text without digits becomes 0, so a text member does not end up as none.
  if (value->is_string()) return Json(KVSDKStartupConfig::integerFromValue(*value));
  return std::nullopt;
}

std::optional<Json> booleanNumberMember(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (isNumber(*value)) return *value;
  if (value->is_string()) {
    // Text becomes a JSON boolean ("5" and "yes" both give true), whereas the number 3 stays 3.
    return Json(KVSDKStartupConfig::boolFromString(value->get_ref<const std::string&>()));
  }
  return std::nullopt;
}

Json countValue(const Json& value) {
  if (isNumber(value)) return value;
  if (value.is_string()) return KVSDKStartupConfig::integerFromValue(value);
  return 0;
}

std::optional<Json> otherMembers(const Json& dictionary,
                                 std::initializer_list<std::string_view> named,
                                 std::initializer_list<std::string_view> counts) {
  if (!dictionary.is_object()) return std::nullopt;
  Json others = Json::object();
  for (const auto& [key, value] : dictionary.items()) {
    // Tested before `counts`, so a key in both lists is left out. With "cur_level" named and
    // "ad_daily_limit" counted, {"cur_level":"5","ad_daily_limit":"3"} gives {"ad_daily_limit":3}.
    if (isNamed(named, key)) continue;
    others[key] = isNamed(counts, key) ? countValue(value) : value;
  }
  // Nothing left over is none and not an empty object, so a present result has at least one
  // member.
  if (others.empty()) return std::nullopt;
  return others;
}

void logTypeMismatch(std::string_view key, const Json& value, std::string_view logPrefix) {
  KVLogUtils::warning(KVLogTagGeneral, "%@ %@类型异常: %@", std::string(logPrefix),
                      std::string(key), value);
}

void logSkippedElement(std::string_view key, int64_t index, const Json& element,
                       std::string_view logPrefix) {
  KVLogUtils::warning(KVLogTagGeneral, "%@ %@[%ld]无效，跳过: %@", std::string(logPrefix),
                      std::string(key), index, element);
}

}  // namespace orvane::strategy_parsing
