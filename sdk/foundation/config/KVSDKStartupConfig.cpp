#include "sdk/foundation/config/KVSDKStartupConfig.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Unicode white space and line ends that servers are known to send around values, in UTF-8.
constexpr std::array<std::string_view, 5> kUnicodeSpaces = {
    "\xC2\xA0",      // no-break space
    "\xC2\x85",      // next line
    "\xE2\x80\xA8",  // line separator
    "\xE2\x80\xA9",  // paragraph separator
    "\xE3\x80\x80",  // ideographic space
};

size_t leadingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (isAsciiSpace(text.front())) return 1;
  for (std::string_view space : kUnicodeSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

size_t trailingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (isAsciiSpace(text.back())) return 1;
  for (std::string_view space : kUnicodeSpaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text` (sign, digits, fraction, exponent), or 0.
size_t numberLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponentDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits > 0) i = j;
  }
  return i;
}

double parseNumber(std::string_view number) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto error = std::from_chars(number.data(), number.data() + number.size(), value).ec;
  if (error == std::errc::result_out_of_range) {
    // Overflow saturates; underflow (a negative exponent) reads as zero.
    size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos && exponent + 1 < number.size() &&
        number[exponent + 1] == '-') {
      return 0;
    }
    constexpr double kMax = std::numeric_limits<double>::max();
    return !number.empty() && number.front() == '-' ? -kMax : kMax;
  }
  if (error != std::errc()) return 0;
  return value;
}

std::string shortest(double value) { return descriptionOfDouble(value); }

std::string flaggedSeconds(double seconds) {
  if (!(seconds > 0)) return "0;0";
  return "1;" + shortest(seconds);
}

bool isNumberLike(const Json& value) { return value.is_number() || value.is_boolean(); }

double numberValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.get<double>();
}

int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int64_t integerValue(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      uint64_t u = value.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(u);
    }
    return value.get<int64_t>();
  }
  if (isNumberLike(value)) return truncated(numberValue(value));
  if (value.is_string()) {
    return KVSDKStartupConfig::integerFromString(value.get_ref<const std::string&>());
  }
  return 0;
}

double doubleValue(const Json& value) {
  if (isNumberLike(value)) return numberValue(value);
  if (value.is_string()) {
    return KVSDKStartupConfig::doubleFromString(value.get_ref<const std::string&>());
  }
  return 0;
}

const Json* firstMember(const Json& object, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (const Json* value = KVJSONUtils::member(object, key)) return value;
  }
  return nullptr;
}

std::optional<bool> booleanField(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (value->is_string()) {
    return KVSDKStartupConfig::boolFromString(value->get_ref<const std::string&>());
  }
  if (isNumberLike(*value)) return numberValue(*value) != 0;
  return std::nullopt;
}

std::optional<int64_t> integerField(const Json& dictionary, std::string_view key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value || !(value->is_string() || isNumberLike(*value))) return std::nullopt;
  return integerValue(*value);
}

// A copy of the member as received. A member nested so deeply that the record (one level above
// it) would pass the limit for outside JSON is left none: copying, storing and writing it would
// each recurse once per level.
std::optional<Json> receivedField(const Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  if (jsonNestsDeeperThan(*value, kMaxJsonDepth - 1)) return std::nullopt;
  return *value;
}

std::optional<Json> receivedField(const Json& dictionary, std::string_view key) {
  return receivedField(KVJSONUtils::member(dictionary, key));
}

std::optional<std::string> versionTipField(const Json& dictionary) {
  const Json* value = KVJSONUtils::member(dictionary, "versionTip");
  if (!value) return std::nullopt;
  if (value->is_string()) {
    std::string text = KVSDKStartupConfig::trimmed(value->get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (isNumberLike(*value)) return description(*value);
  return std::nullopt;
}

std::vector<std::string> splitControlText(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(";,|:", start);
    if (end == std::string_view::npos) end = text.size();
    std::string part = KVSDKStartupConfig::trimmed(text.substr(start, end - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

template <class T>
void put(Json& dictionary, const char* key, const std::optional<T>& value) {
  if (value) dictionary[key] = *value;
}

template <class T>
std::string text(const std::optional<T>& value) {
  return description(value);
}

}  // namespace

std::string KVSDKStartupConfig::trimmed(std::string_view text) {
  while (size_t n = leadingSpace(text)) text.remove_prefix(n);
  while (size_t n = trailingSpace(text)) text.remove_suffix(n);
  return std::string(text);
}

bool KVSDKStartupConfig::boolFromString(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t KVSDKStartupConfig::integerFromString(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate as a negative number so that the 64-bit minimum fits.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  bool saturated = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    int digit = text[i] - '0';
    if (value < (kMin + digit) / 10) {
      saturated = true;
      break;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

double KVSDKStartupConfig::doubleFromString(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  text.remove_prefix(i);
  size_t length = numberLength(text);
  return length == 0 ? 0 : parseNumber(text.substr(0, length));
}

int64_t KVSDKStartupConfig::integerFromValue(const Json& value) { return integerValue(value); }

double KVSDKStartupConfig::doubleFromValue(const Json& value) { return doubleValue(value); }

std::optional<double> KVSDKStartupConfig::wholeNumberFromString(std::string_view text) {
  size_t length = numberLength(text);
  if (length == 0 || length != text.size()) return std::nullopt;
  return parseNumber(text);
}

std::optional<std::string> KVSDKStartupConfig::normalizedInterTimeControl(const Json& value) {
  if (value.is_string()) {
    std::string text = trimmed(value.get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    std::vector<std::string> parts = splitControlText(text);
    if (parts.size() >= 2) return parts[0] + ";" + parts[1];
    if (parts.size() == 1) {
      std::optional<double> seconds = wholeNumberFromString(parts[0]);
      if (!seconds) return std::nullopt;
      return flaggedSeconds(*seconds);
    }
    return std::nullopt;
  }
  if (isNumberLike(value)) return flaggedSeconds(numberValue(value));
  if (value.is_object()) {
    const Json* switchValue = firstMember(value, {"switch", "enable", "enabled", "open", "status"});
    const Json* secondsValue =
        firstMember(value, {"seconds", "second", "sec", "time", "interval", "cooldown"});
    double seconds = secondsValue ? doubleValue(*secondsValue) : 0;
    if (!std::isfinite(seconds)) seconds = 0;
    bool on = switchValue ? integerValue(*switchValue) != 0 : seconds > 0;
    return std::string(on ? "1" : "0") + ";" + shortest(seconds);
  }
  return std::nullopt;
}

std::optional<KVSDKStartupConfig> KVSDKStartupConfig::configFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVSDKStartupConfig config;
  config.sdk_config_log = booleanField(dictionary, "sdk_config_log");
  config.sdk_config_new_user_day = integerField(dictionary, "sdk_config_new_user_day");
  config.sdk_config_user_switch = booleanField(dictionary, "sdk_config_user_switch");
  config.sdk_config_us_privacy = booleanField(dictionary, "sdk_config_us_privacy");
  config.sdk_config_adjust_event = receivedField(dictionary, "sdk_config_adjust_event");
  config.sdk_config_sdk_type = receivedField(dictionary, "sdk_config_sdk_type");
  config.sdk_config_ad_track = booleanField(dictionary, "sdk_config_ad_track");
  config.sdk_config_ad_load_track = booleanField(dictionary, "sdk_config_ad_load_track");
  config.sdk_config_fb_ctl = receivedField(dictionary, "sdk_config_fb_ctl");
  config.sdk_config_fb_level_event = receivedField(
      firstMember(dictionary, {"sdk_config_fb_lv_event", "sdk_config_fb_level_event"}));
  config.sdk_config_firebase_event = receivedField(dictionary, "sdk_config_firebase_event");
  config.sdk_config_ismax_attr_gate = receivedField(dictionary, "sdk_config_ismax_attr_gate");
  // A present null among the aliases ends the search with no value.
  const Json* interControl =
      firstMember(dictionary, {"sdk_config_inter_time_ctl", "sdk_config_inter_time_control",
                               "sdk_config_inter_time", "inter_time_ctl", "inter_time_control",
                               "inter_cooldown", "interstitial_cooldown", "inter_cooldown_time"});
  if (interControl) config.sdk_config_inter_time_ctl = normalizedInterTimeControl(*interControl);
  config.versionTip = versionTipField(dictionary);
  config.sdk_config_login_enabled = booleanField(dictionary, "sdk_config_login_enabled");
  return config;
}

KVSDKStartupConfig KVSDKStartupConfig::defaultConfig() {
  KVSDKStartupConfig config;
  config.sdk_config_log = true;
  config.sdk_config_new_user_day = 0;
  config.sdk_config_user_switch = false;
  config.sdk_config_us_privacy = false;
  config.sdk_config_sdk_type = Json("IS&MAX");
  config.sdk_config_ad_track = true;
  config.sdk_config_ad_load_track = true;
  config.sdk_config_fb_ctl = Json("0;2;100");
  config.sdk_config_login_enabled = true;
  return config;
}

Json KVSDKStartupConfig::toDictionary() const {
  Json dictionary = Json::object();
  put(dictionary, "sdk_config_log", sdk_config_log);
  put(dictionary, "sdk_config_new_user_day", sdk_config_new_user_day);
  put(dictionary, "sdk_config_user_switch", sdk_config_user_switch);
  put(dictionary, "sdk_config_us_privacy", sdk_config_us_privacy);
  put(dictionary, "sdk_config_adjust_event", sdk_config_adjust_event);
  put(dictionary, "sdk_config_sdk_type", sdk_config_sdk_type);
  put(dictionary, "sdk_config_ad_track", sdk_config_ad_track);
  put(dictionary, "sdk_config_ad_load_track", sdk_config_ad_load_track);
  put(dictionary, "sdk_config_fb_ctl", sdk_config_fb_ctl);
  put(dictionary, "sdk_config_fb_level_event", sdk_config_fb_level_event);
  put(dictionary, "sdk_config_firebase_event", sdk_config_firebase_event);
  put(dictionary, "sdk_config_ismax_attr_gate", sdk_config_ismax_attr_gate);
  put(dictionary, "sdk_config_inter_time_ctl", sdk_config_inter_time_ctl);
  put(dictionary, "versionTip", versionTip);
  put(dictionary, "sdk_config_login_enabled", sdk_config_login_enabled);
  return dictionary;
}

bool KVSDKStartupConfig::isValid() const {
  if (!sdk_config_sdk_type) return true;
  std::string type = orvane::description(*sdk_config_sdk_type);
  return type.empty() || type == "IS&MAX" || type == "IS" || type == "MAX";
}

std::string KVSDKStartupConfig::description() const {
  std::string line = "<KVSDKStartupConfig:";
  auto add = [&line](const char* name, const std::string& value, bool first = false) {
    line += first ? " " : ", ";
    line += name;
    line += '=';
    line += value;
  };
  add("sdk_config_log", text(sdk_config_log), true);
  add("sdk_config_new_user_day", text(sdk_config_new_user_day));
  add("sdk_config_user_switch", text(sdk_config_user_switch));
  add("sdk_config_us_privacy", text(sdk_config_us_privacy));
  add("sdk_config_adjust_event", text(sdk_config_adjust_event));
  add("sdk_config_sdk_type", text(sdk_config_sdk_type));
  add("sdk_config_ad_track", text(sdk_config_ad_track));
  add("sdk_config_ad_load_track", text(sdk_config_ad_load_track));
  add("sdk_config_fb_ctl", text(sdk_config_fb_ctl));
  add("sdk_config_fb_level_event", text(sdk_config_fb_level_event));
  add("sdk_config_firebase_event", text(sdk_config_firebase_event));
  add("sdk_config_ismax_attr_gate", text(sdk_config_ismax_attr_gate));
  add("sdk_config_inter_time_ctl", text(sdk_config_inter_time_ctl));
  add("versionTip", text(versionTip));
  add("sdk_config_login_enabled", text(sdk_config_login_enabled));
  line += '>';
  return line;
}

}  // namespace orvane
