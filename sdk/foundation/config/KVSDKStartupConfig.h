#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// The server-driven start-up switches, as one record. The strategy manager builds it from the
// answer's start-up scene and hands it to KVSDKStartupConfigManager, which substitutes its own
// default for every field left none.
//
// Fields kept "as received" hold the server's value whatever its kind; their consumers convert.
struct KVSDKStartupConfig {
  std::optional<bool> sdk_config_log;
  std::optional<int64_t> sdk_config_new_user_day;
  std::optional<bool> sdk_config_user_switch;
  std::optional<bool> sdk_config_us_privacy;
  std::optional<Json> sdk_config_adjust_event;  // as received: "key:token;key:token"
  std::optional<Json> sdk_config_sdk_type;      // as received: "IS", "MAX" or "IS&MAX"
  std::optional<bool> sdk_config_ad_track;
  std::optional<bool> sdk_config_ad_load_track;
  std::optional<Json> sdk_config_fb_ctl;                 // as received: "switch;shows;click rate"
  std::optional<Json> sdk_config_fb_level_event;         // as received: "level:value;..."
  std::optional<Json> sdk_config_firebase_event;         // as received
  std::optional<Json> sdk_config_ismax_attr_gate;        // as received: number, text or object
  std::optional<std::string> sdk_config_inter_time_ctl;  // normalised "flag;seconds"
  std::optional<std::string> versionTip;                 // "switch,message", trimmed
  std::optional<bool> sdk_config_login_enabled;

  // None unless `dictionary` is an object; unusable members leave their field none.
  static std::optional<KVSDKStartupConfig> configFromDictionary(const Json& dictionary);
  static std::optional<KVSDKStartupConfig> configWithDictionary(const Json& dictionary) {
    return configFromDictionary(dictionary);
  }
  // The record's own defaults.
  static KVSDKStartupConfig defaultConfig();

  // The fields that are not none, under their primary keys, in field order.
  Json toDictionary() const;
  // The SDK type is none, empty, "IS&MAX", "IS" or "MAX".
  bool isValid() const;
  std::string description() const;
  std::string configDescription() const { return description(); }

  // The interstitial control value in its "flag;seconds" form, from a text, a number or an
  // object; none for anything else. Shared with the switch store.
  static std::optional<std::string> normalizedInterTimeControl(const Json& value);
  // The platform's string-to-boolean rule: after white space and an optional sign, a first
  // character Y, y, T, t or 1-9 means yes.
  static bool boolFromString(std::string_view text);
  // The leading decimal integer of a text (0 without one), saturating at the 64-bit range.
  static int64_t integerFromString(std::string_view text);
  // The leading decimal number of a text (0 without one).
  static double doubleFromString(std::string_view text);
  // The integer value of a number (fraction dropped, a boolean as 1 or 0, saturating) or of a
  // text (its leading integer); 0 for anything else.
  static int64_t integerFromValue(const Json& value);
  // The same as a double: a number as it is, a text by its leading decimal number.
  static double doubleFromValue(const Json& value);
  // A text that is wholly one decimal number (sign, digits, fraction, exponent), else none.
  static std::optional<double> wholeNumberFromString(std::string_view text);
  // The text without leading and trailing white space and line ends (ASCII and Unicode).
  static std::string trimmed(std::string_view text);
};

}  // namespace orvane
