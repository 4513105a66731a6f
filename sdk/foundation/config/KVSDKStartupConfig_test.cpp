/*
 * Checks how a JSON answer becomes a startup record and how the record is written back to JSON.
 * Most tests are tables whose cases parse a small dictionary and compare one field. Some members
 * are converted while being read, namely the switches, the day count, the interstitial control and
 * the version tip; the others are kept as the JSON that arrived, and judging them is left to
 * isValid and to the users of the record. A member that is absent or null gives an empty field,
 * which toDictionary leaves out.
 */
#include "sdk/foundation/config/KVSDKStartupConfig.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "testing/support/DeepJson.h"

namespace orvane {
namespace {

// Gives an empty optional unless the text is a dictionary. Tests that use -> on the result without
// a check therefore pass dictionary texts.
std::optional<KVSDKStartupConfig> parse(const char* json) {
  return KVSDKStartupConfig::configFromDictionary(Json::parse(json));
}

TEST(KVSDKStartupConfigTest, OnlyADictionaryMakesARecord) {
  for (const char* json : {"null", "[]", "\"text\"", "3"}) {
    EXPECT_FALSE(parse(json)) << json;
  }
  // An empty dictionary still counts as a record, so "no members" and "no record" stay distinct
  // for the caller.
  auto empty = parse("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(sameJson(empty->toDictionary(), Json::object()));
  EXPECT_TRUE(KVSDKStartupConfig::configWithDictionary(Json::object()));
}

// Members kept as received are copied, stored and written, each a walk as deep as the member: one
// that would take the record past the limit for outside JSON is left none, whatever its depth.
TEST(KVSDKStartupConfigTest, MembersKeptAsReceivedStayWithinTheDepthLimit) {
  using Field = std::optional<Json> KVSDKStartupConfig::*;
  // Pointers to members let one loop check fields of the same type. The level event is listed
  // twice because two keys fill the same field, and the limit has to hold for both.
  const std::pair<const char*, Field> fields[] = {
      {"sdk_config_adjust_event", &KVSDKStartupConfig::sdk_config_adjust_event},
      {"sdk_config_sdk_type", &KVSDKStartupConfig::sdk_config_sdk_type},
      {"sdk_config_fb_ctl", &KVSDKStartupConfig::sdk_config_fb_ctl},
      {"sdk_config_fb_lv_event", &KVSDKStartupConfig::sdk_config_fb_level_event},
      {"sdk_config_fb_level_event", &KVSDKStartupConfig::sdk_config_fb_level_event},
      {"sdk_config_firebase_event", &KVSDKStartupConfig::sdk_config_firebase_event},
      {"sdk_config_ismax_attr_gate", &KVSDKStartupConfig::sdk_config_ismax_attr_gate},
  };
  struct Case {
    size_t levels;  // of the member; the record adds one
    bool kept;
  };
  // The first case brings the whole record exactly to the limit, the second goes one level past
  // it, and the third is far beyond what a recursive walk should be given.
  const Case cases[] = {{kMaxJsonDepth - 1, true}, {kMaxJsonDepth, false}, {100000, false}};
  for (const auto& [key, field] : fields) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(c.levels));
      // A braced list holding one key and value pair makes a JSON object, not an array.
      Json dictionary = {{"sdk_config_log", false}};
      dictionary[key] = test::deepArray(c.levels);
      const auto config = KVSDKStartupConfig::configFromDictionary(dictionary);
      ASSERT_TRUE(config);
      EXPECT_EQ(config->sdk_config_log, false) << "the other members are still read";
      EXPECT_EQ((*config.*field).has_value(), c.kept);
      // Only a kept member can take the record near the limit, so the written form is measured
      // just for that case.
      if (c.kept) {
        EXPECT_FALSE(jsonNestsDeeperThan(config->toDictionary()));
      }
    }
  }
}

TEST(KVSDKStartupConfigTest, BooleanSwitches) {
  // Text is judged by how it begins, after leading spaces and a sign: " +7" is true, "off" is
  // false, and empty text is false. For numbers, anything but zero is true. An array, a dictionary
  // or null gives no value instead of false, which matters for switches that are on by default,
  // such as sdk_config_ad_track.
  struct Case {
    const char* value;
    std::optional<bool> expected;
  } cases[] = {
      {"\"yes\"", true},    {"\"YES\"", true},      {"\"true\"", true}, {"\"1\"", true},
      {"\" +7\"", true},    {"\"off\"", false},     {"\"no\"", false},  {"\"0\"", false},
      {"\"007\"", false},   {"\"\"", false},        {"1", true},        {"0", false},
      {"2.5", true},        {"true", true},         {"false", false},   {"[]", std::nullopt},
      {"{}", std::nullopt}, {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The six switches share one reading rule, so the whole table is run for each key.
    for (const char* key :
         {"sdk_config_log", "sdk_config_user_switch", "sdk_config_us_privacy",
          "sdk_config_ad_track", "sdk_config_ad_load_track", "sdk_config_login_enabled"}) {
      auto config = KVSDKStartupConfig::configFromDictionary(Json{{key, Json::parse(c.value)}});
      ASSERT_TRUE(config);
      // Starts empty, so a key added to the list above but not to this chain fails on the cases
      // that expect a value.
      std::optional<bool> field;
      std::string k = key;
      if (k == "sdk_config_log") field = config->sdk_config_log;
      if (k == "sdk_config_user_switch") field = config->sdk_config_user_switch;
      if (k == "sdk_config_us_privacy") field = config->sdk_config_us_privacy;
      if (k == "sdk_config_ad_track") field = config->sdk_config_ad_track;
      if (k == "sdk_config_ad_load_track") field = config->sdk_config_ad_load_track;
      if (k == "sdk_config_login_enabled") field = config->sdk_config_login_enabled;
      EXPECT_EQ(field, c.expected) << key;
    }
  }
}

TEST(KVSDKStartupConfigTest, NewUserDay) {
  // Fractions are cut off, and text is read up to the first character that is not part of the
  // number, so "7 days" gives 7. Text without a number gives 0, not none. Values too large for 64
  // bits stop at INT64_MAX instead of wrapping, whether they come as text or as 1e30.
  struct Case {
    const char* value;
    std::optional<int64_t> expected;
  } cases[] = {
      {"7", 7},
      {"7.9", 7},
      {"\"7 days\"", 7},
      {"\"  -3\"", -3},
      {"\"abc\"", 0},
      {"\"99999999999999999999\"", INT64_MAX},
      {"1e30", INT64_MAX},
      {"true", 1},
      {"[]", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto config = KVSDKStartupConfig::configFromDictionary(
        Json{{"sdk_config_new_user_day", Json::parse(c.value)}});
    EXPECT_EQ(config->sdk_config_new_user_day, c.expected);
  }
}

TEST(KVSDKStartupConfigTest, TextsAreKeptAsReceived) {
  auto config = parse(R"({"sdk_config_adjust_event": "a:tok1;b:tok2", "sdk_config_sdk_type": 5,
      "sdk_config_fb_ctl": "1;3;50", "sdk_config_firebase_event": {"x": 1},
      "sdk_config_ismax_attr_gate": {"seconds": 7}, "sdk_config_fb_level_event": null})");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->sdk_config_adjust_event, Json("a:tok1;b:tok2"));
  // The number is kept although no SDK type is a number. Reading does not reject it; isValid does.
  EXPECT_EQ(config->sdk_config_sdk_type, Json(5));
  EXPECT_EQ(config->sdk_config_fb_ctl, Json("1;3;50"));
  EXPECT_TRUE(sameJson(*config->sdk_config_firebase_event, Json{{"x", 1}}));
  EXPECT_TRUE(sameJson(*config->sdk_config_ismax_attr_gate, Json{{"seconds", 7}}));
  // A null member counts as absent, so no field holds a JSON null.
  EXPECT_EQ(config->sdk_config_fb_level_event, std::nullopt);
}

TEST(KVSDKStartupConfigTest, LevelEventPrefersTheShortKey) {
  auto both = parse(R"({"sdk_config_fb_level_event": "long", "sdk_config_fb_lv_event": "short"})");
  EXPECT_EQ(both->sdk_config_fb_level_event, Json("short"));
  // The long key has to stay readable because toDictionary writes it; without it a stored record
  // would lose this member when read back.
  auto longOnly = parse(R"({"sdk_config_fb_level_event": "long"})");
  EXPECT_EQ(longOnly->sdk_config_fb_level_event, Json("long"));
  // Written back under the long key.
  EXPECT_TRUE(sameJson(both->toDictionary(), Json{{"sdk_config_fb_level_event", "short"}}));
}

TEST(KVSDKStartupConfigTest, InterstitialControl) {
  // Results have the form "switch;seconds". A lone number above zero switches the cooldown on, and
  // zero or less gives "0;0", so "-4" loses its value. Semicolon, bar, comma and colon all
  // separate; empty parts are skipped and parts after the second dropped, so ";;7;" gives "1;7"
  // and " 1 | 30 | x " gives "1;30". Text that is neither a number nor separated parts gives none.
  struct Case {
    const char* dictionary;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"sdk_config_inter_time_ctl": "30"})", "1;30"},
      {R"({"sdk_config_inter_time_ctl": "0"})", "0;0"},
      {R"({"sdk_config_inter_time_ctl": "-4"})", "0;0"},
      {R"({"sdk_config_inter_time_ctl": "2.5"})", "1;2.5"},
      {R"({"sdk_config_inter_time_ctl": "1;30"})", "1;30"},
      {R"({"sdk_config_inter_time_ctl": " 1 | 30 | x "})", "1;30"},
      {R"({"sdk_config_inter_time_ctl": "1,45"})", "1;45"},
      {R"({"sdk_config_inter_time_ctl": "0:0"})", "0;0"},
      {R"({"sdk_config_inter_time_ctl": ";;7;"})", "1;7"},
      {R"({"sdk_config_inter_time_ctl": "abc"})", std::nullopt},
      {R"({"sdk_config_inter_time_ctl": "30s"})", std::nullopt},
      {R"({"sdk_config_inter_time_ctl": "  "})", std::nullopt},
      {R"({"sdk_config_inter_time_ctl": ";;"})", std::nullopt},
      {R"({"sdk_config_inter_time_ctl": 15})", "1;15"},
      {R"({"sdk_config_inter_time_ctl": 0})", "0;0"},
      {R"({"sdk_config_inter_time_ctl": 1.5})", "1;1.5"},
      {R"({"sdk_config_inter_time_ctl": {"enabled": 1, "seconds": 20}})", "1;20"},
      {R"({"sdk_config_inter_time_ctl": {"cooldown": 12}})", "1;12"},
      {R"({"sdk_config_inter_time_ctl": {"switch": 0, "seconds": 20}})", "0;20"},
      {R"({"sdk_config_inter_time_ctl": {"switch": "true", "time": 9}})", "0;9"},
      {R"({"sdk_config_inter_time_ctl": {"open": "1", "interval": "7.5"}})", "1;7.5"},
      {R"({"sdk_config_inter_time_ctl": {}})", "0;0"},
      {R"({"sdk_config_inter_time_ctl": null})", std::nullopt},
      {R"({"sdk_config_inter_time_ctl": []})", std::nullopt},
      {R"({"inter_cooldown": "45"})", "1;45"},
      {R"({"sdk_config_inter_time": 10, "inter_cooldown": 45})", "1;10"},
      {R"({"inter_time_ctl": null, "inter_cooldown": 45})", std::nullopt},
      {R"({})", std::nullopt},
  };
  // In a dictionary a missing switch is on when seconds are given, the text "true" as switch gives
  // 0, and an empty dictionary gives "0;0". When several key names are present, the first in the
  // order of preference decides, even if it is null: a null "inter_time_ctl" hides the 45 under
  // "inter_cooldown".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(parse(c.dictionary)->sdk_config_inter_time_ctl, c.expected);
  }
}

TEST(KVSDKStartupConfigTest, VersionTip) {
  // Outer spaces and line breaks are removed, and text left empty by that counts as absent.
  // Numbers become text. The split into switch and message is not done here, so the comma stays in
  // the value.
  struct Case {
    const char* value;
    std::optional<std::string> expected;
  } cases[] = {
      {"\"  1,新版本上线\\n\"", "1,新版本上线"},
      {"\"  \"", std::nullopt},
      {"\"\\n\\t\"", std::nullopt},
      {"3", "3"},
      {"2.5", "2.5"},
      {"[]", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto config =
        KVSDKStartupConfig::configFromDictionary(Json{{"versionTip", Json::parse(c.value)}});
    EXPECT_EQ(config->versionTip, c.expected);
  }
}

TEST(KVSDKStartupConfigTest, Validity) {
  // Absent and empty types pass because they name no wrong type; other values must match one of
  // the three spellings exactly. An invalid record is still created, so the check has to be called
  // separately.
  struct Case {
    const char* dictionary;
    bool valid;
  } cases[] = {
      {R"({})", true},
      {R"({"sdk_config_sdk_type": ""})", true},
      {R"({"sdk_config_sdk_type": "IS"})", true},
      {R"({"sdk_config_sdk_type": "MAX"})", true},
      {R"({"sdk_config_sdk_type": "IS&MAX"})", true},
      {R"({"sdk_config_sdk_type": "MAX&IS"})", false},
      {R"({"sdk_config_sdk_type": "max"})", false},
      {R"({"sdk_config_sdk_type": 3})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(parse(c.dictionary)->isValid(), c.valid);
  }
}

TEST(KVSDKStartupConfigTest, DefaultsDictionaryAndDescription) {
  KVSDKStartupConfig defaults = KVSDKStartupConfig::defaultConfig();
  Json expected = Json::parse(R"({"sdk_config_log": true, "sdk_config_new_user_day": 0,
      "sdk_config_user_switch": false, "sdk_config_us_privacy": false,
      "sdk_config_sdk_type": "IS&MAX", "sdk_config_ad_track": true,
      "sdk_config_ad_load_track": true, "sdk_config_fb_ctl": "0;2;100",
      "sdk_config_login_enabled": true})");
  // Six members have no default in the record and are left out instead of being written as null.
  // The attribution gate is one of them, which leaves its fallback to the reader of the record.
  Json dictionary = defaults.toDictionary();
  EXPECT_EQ(dictionary, expected);  // field order too
  // The dictionary form reads back as the same record.
  auto again = KVSDKStartupConfig::configFromDictionary(dictionary);
  ASSERT_TRUE(again);
  // Writing, reading and writing again must give the same result, or a record saved in this form
  // would change each time it is loaded.
  EXPECT_EQ(again->toDictionary(), dictionary);

  // Unlike the dictionary form, the description lists the members that have no value, as "(null)",
  // and prints switches as 1 or 0.
  EXPECT_EQ(defaults.description(),
            "<KVSDKStartupConfig: sdk_config_log=1, sdk_config_new_user_day=0, "
            "sdk_config_user_switch=0, sdk_config_us_privacy=0, sdk_config_adjust_event=(null), "
            "sdk_config_sdk_type=IS&MAX, sdk_config_ad_track=1, sdk_config_ad_load_track=1, "
            "sdk_config_fb_ctl=0;2;100, sdk_config_fb_level_event=(null), "
            "sdk_config_firebase_event=(null), sdk_config_ismax_attr_gate=(null), "
            "sdk_config_inter_time_ctl=(null), versionTip=(null), sdk_config_login_enabled=1>");
  EXPECT_EQ(defaults.configDescription(), defaults.description());
}

TEST(KVSDKStartupConfigTest, FullServerAnswer) {
  auto config = parse(R"({"sdk_config_log": "1", "sdk_config_new_user_day": "3",
      "sdk_config_user_switch": "yes", "sdk_config_us_privacy": 0,
      "sdk_config_adjust_event": "level_5:abc123", "sdk_config_sdk_type": "MAX",
      "sdk_config_ad_track": "false", "sdk_config_ad_load_track": true,
      "sdk_config_fb_ctl": "1;2;30", "sdk_config_fb_lv_event": "5:fb_level_5",
      "sdk_config_firebase_event": "purchase:iap", "sdk_config_ismax_attr_gate": "8",
      "sdk_config_inter_time_ctl": "1;60", "versionTip": "1，请更新", "sdk_config_login_enabled": "no",
      "unrelated": 1})");
  ASSERT_TRUE(config);
  // Shows the two kinds of member side by side: the day "3" becomes a number, while the gate "8"
  // stays text. The short level-event key comes out as the long one, the full-width comma in the
  // tip is untouched, and "unrelated" is dropped.
  Json expected = Json::parse(R"({"sdk_config_log": true, "sdk_config_new_user_day": 3,
      "sdk_config_user_switch": true, "sdk_config_us_privacy": false,
      "sdk_config_adjust_event": "level_5:abc123", "sdk_config_sdk_type": "MAX",
      "sdk_config_ad_track": false, "sdk_config_ad_load_track": true,
      "sdk_config_fb_ctl": "1;2;30", "sdk_config_fb_level_event": "5:fb_level_5",
      "sdk_config_firebase_event": "purchase:iap", "sdk_config_ismax_attr_gate": "8",
      "sdk_config_inter_time_ctl": "1;60", "versionTip": "1，请更新",
      "sdk_config_login_enabled": false})");
  EXPECT_EQ(config->toDictionary(), expected);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(KVSDKStartupConfigTest, ValuesReadAsIntegersAndDoubles) {
  // One value is read through both helpers, since they part ways on fractions and on very large
  // numbers.
  struct Case {
    Json value;
    int64_t integer;
    double number;
  };
  // Integers are cut toward zero, so -2.9 gives -2, and 1e30 stops at the largest 64-bit value
  // while the double keeps it. Values that cannot be read give 0, which looks the same as a real
  // zero. A caller that must tell them apart has to check the kind first, as the record does when
  // it gives no day count for an array.
  const std::vector<Case> cases = {
      {7, 7, 7},
      {2.9, 2, 2.9},
      {-2.9, -2, -2.9},
      {true, 1, 1},
      {false, 0, 0},
      {"12", 12, 12},
      {" 3.5s", 3, 3.5},
      {"x", 0, 0},
      {nullptr, 0, 0},
      {Json::array({1}), 0, 0},
      {Json::object(), 0, 0},
      {1e30, std::numeric_limits<int64_t>::max(), 1e30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KVSDKStartupConfig::integerFromValue(c.value), c.integer) << c.value.dump();
    EXPECT_DOUBLE_EQ(KVSDKStartupConfig::doubleFromValue(c.value), c.number) << c.value.dump();
  }
}

}  // namespace
}  // namespace orvane
