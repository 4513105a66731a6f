#include "sdk/foundation/util/KVJSONUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Locale.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVJSONUtilsTest : public test::OrvaneTest {
 protected:
  // The logged lines that hold `fragment`, once the log queue has run.
  size_t loggedCount(std::string_view fragment) {
    env.runUntilIdle();
    const auto lines = env.log().lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }

  static Json nested(size_t levels) {
    Json root = Json::array();
    Json* current = &root;
    for (size_t i = 1; i < levels; ++i) {
      current->push_back(Json::array());
      current = &current->back();
    }
    return root;
  }

  static std::string nestedText(size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  }
};

constexpr char kSerialization[] = "JSON serialization error: ";
constexpr char kDeserialization[] = "JSON deserialization error: ";

TEST_F(KVJSONUtilsTest, WritesCompactAndPrettyTextInMemberOrder) {
  const Json object = {{"b", 1}, {"a", {true, nullptr, "中文"}}, {"c", 2.5}};
  EXPECT_EQ(KVJSONUtils::jsonStringFromObject(object), R"({"b":1,"a":[true,null,"中文"],"c":2.5})");
  EXPECT_EQ(KVJSONUtils::jsonStringFromObject(object, false),
            KVJSONUtils::jsonStringFromObject(object));
  EXPECT_EQ(
      KVJSONUtils::jsonStringFromObject(object, true),
      "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null,\n    \"中文\"\n  ],\n  \"c\": 2.5\n}");
  EXPECT_EQ(KVJSONUtils::jsonDataFromObject(object), KVJSONUtils::jsonStringFromObject(object));
  EXPECT_EQ(KVJSONUtils::jsonDataFromObject(object, true),
            KVJSONUtils::jsonStringFromObject(object, true));
  EXPECT_EQ(KVJSONUtils::jsonStringFromObject(Json::array()), "[]");
  // Bytes that are no UTF-8 are replaced rather than refused.
  EXPECT_EQ(KVJSONUtils::jsonStringFromObject(Json{{"k", std::string("a\xff")}}),
            "{\"k\":\"a\xef\xbf\xbd\"}");
  EXPECT_EQ(loggedCount(kSerialization), 0u);
}

TEST_F(KVJSONUtilsTest, WhatJsonCannotExpressIsLoggedAndGivesNone) {
  const std::vector<std::pair<const char*, Json>> cases = {
      {"number at top level", Json(3)},
      {"string at top level", Json("text")},
      {"null at top level", Json(nullptr)},
      {"boolean at top level", Json(true)},
      {"NaN inside", Json{{"v", std::numeric_limits<double>::quiet_NaN()}}},
      {"infinity inside", Json::array({1, std::numeric_limits<double>::infinity()})},
      {"minus infinity deep inside",
       Json{{"a", {{"b", -std::numeric_limits<double>::infinity()}}}}},
      {"binary inside", Json{{"bin", Json::binary({1, 2, 3})}}},
      {"nested too deep", nested(KVJSONUtils::kMaxDepth + 1)},
  };
  size_t expectedLines = 0;
  for (const auto& [name, object] : cases) {
    EXPECT_EQ(KVJSONUtils::jsonStringFromObject(object), std::nullopt) << name;
    EXPECT_EQ(KVJSONUtils::jsonDataFromObject(object, true), std::nullopt) << name;
    EXPECT_FALSE(KVJSONUtils::isValidJSONObject(object)) << name;
    expectedLines += 2;
    EXPECT_EQ(loggedCount(kSerialization), expectedLines) << name;
  }
  EXPECT_TRUE(env.log().contains("Invalid number value (NaN) in JSON write"));
  EXPECT_TRUE(env.log().contains("Invalid top-level type in JSON write"));

  // No object at all is none without a line.
  EXPECT_EQ(KVJSONUtils::jsonStringFromObject(Json(Json::value_t::discarded)), std::nullopt);
  EXPECT_EQ(loggedCount(kSerialization), expectedLines);
  EXPECT_TRUE(KVJSONUtils::jsonStringFromObject(nested(KVJSONUtils::kMaxDepth)));
}

TEST_F(KVJSONUtilsTest, ParsesContainersOnly) {
  const auto object = KVJSONUtils::objectFromJSONString(R"({"z":1,"a":{"b":[1,2.5,"x"]}})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->begin().key(), "z");  // parsed order kept
  EXPECT_EQ((*object)["a"]["b"][1], 2.5);
  EXPECT_EQ(KVJSONUtils::objectFromJSONData("[1,2]"), Json::array({1, 2}));
  EXPECT_EQ(KVJSONUtils::objectFromJSONData(" \n{ } "), Json::object());
  EXPECT_TRUE(KVJSONUtils::objectFromJSONString(nestedText(KVJSONUtils::kMaxDepth)));
  EXPECT_EQ(loggedCount(kDeserialization), 0u);
}

TEST_F(KVJSONUtilsTest, EmptyTextIsNoneWithoutALine) {
  EXPECT_EQ(KVJSONUtils::objectFromJSONString(""), std::nullopt);
  EXPECT_EQ(KVJSONUtils::objectFromJSONData(""), std::nullopt);
  EXPECT_EQ(KVJSONUtils::prettyJSONString(""), std::nullopt);
  EXPECT_EQ(KVJSONUtils::minifyJSONString(""), std::nullopt);
  EXPECT_EQ(loggedCount("JSON"), 0u);
}

TEST_F(KVJSONUtilsTest, TextThatDoesNotParseIsLoggedAndGivesNone) {
  const std::vector<std::string> cases = {
      "[1,2",      "{\"a\":}",   "{'a':1}", "3",
      "\"text\"",  "null",       "[1,]",    "[1] x",
      "{\"a\" 1}", "[\"\xff\"]", "nope",    nestedText(KVJSONUtils::kMaxDepth + 1),
  };
  size_t expectedLines = 0;
  for (const auto& text : cases) {
    EXPECT_EQ(KVJSONUtils::objectFromJSONString(text), std::nullopt) << text.substr(0, 20);
    EXPECT_EQ(loggedCount(kDeserialization), ++expectedLines) << text.substr(0, 20);
  }
}

TEST_F(KVJSONUtilsTest, ParseErrorLinesDoNotRepeatTheData) {
  EXPECT_EQ(KVJSONUtils::objectFromJSONString(R"({"token":"sk_live_4f9a)"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::objectFromJSONString("{\"k\":\"sk_live_\tx\"}"), std::nullopt);
  EXPECT_EQ(loggedCount(kDeserialization), 2u);
  EXPECT_FALSE(env.log().contains("sk_live"));
}

TEST_F(KVJSONUtilsTest, PrettyAndMinifyRewriteText) {
  EXPECT_EQ(KVJSONUtils::minifyJSONString("{ \"a\" : [1, 2],\n \"b\": {} }"),
            R"({"a":[1,2],"b":{}})");
  EXPECT_EQ(KVJSONUtils::prettyJSONString(R"({"a":[1]})"), "{\n  \"a\": [\n    1\n  ]\n}");
  EXPECT_EQ(KVJSONUtils::prettyJSONString("[1"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::minifyJSONString("{"), std::nullopt);
  EXPECT_EQ(loggedCount(kDeserialization), 2u);
}

TEST_F(KVJSONUtilsTest, ValidityTestsLogNothing) {
  const std::vector<std::pair<std::string, bool>> texts = {
      {"{}", true},  {"[1,{\"a\":null}]", true}, {"", false},      {"[1,2", false},
      {"42", false}, {"\"s\"", false},           {"{a:1}", false}, {nestedText(600), false},
  };
  for (const auto& [text, valid] : texts) {
    EXPECT_EQ(KVJSONUtils::isValidJSONString(text), valid) << text.substr(0, 20);
    EXPECT_EQ(KVJSONUtils::isValidJSONData(text), valid) << text.substr(0, 20);
  }
  const std::vector<std::pair<Json, bool>> objects = {
      {Json::object(), true},
      {Json{{"a", {1, "x", nullptr, false, 2.5}}}, true},
      {Json(Json::value_t::discarded), false},
      {Json(nullptr), false},
      {Json(1), false},
      {Json{{"n", std::numeric_limits<double>::quiet_NaN()}}, false},
  };
  for (const auto& [object, valid] : objects) {
    EXPECT_EQ(KVJSONUtils::isValidJSONObject(object), valid) << description(object);
  }
  EXPECT_EQ(loggedCount("JSON"), 0u);
}

const Json& sampleDictionary() {
  static const Json dictionary = Json::parse(R"({
    "text": "hello", "int": 3, "neg": -7, "float": 12.5, "zeroNumber": 0,
    "true": true, "false": false, "null": null,
    "array": [1, "two"], "object": {"k": "v"},
    "s12.5": "12.5", "sPadded": " 42\n", "sExp": "1e3", "sNegExp": "-2.5E-1", "sPlus": "+5",
    "sDot": ".5", "sTrailingDot": "5.", "sBig": "99999999999999999999",
    "sLetters": "abc", "sComma": "12,5", "sHex": "0x10", "sOverflow": "1e999", "sEmpty": "",
    "sInf": "inf", "sNan": "NaN", "sSpaceInside": "1 2", "sGrouped": "1,234",
    "sYes": "YES", "sNo": "No", "sTrueUpper": "TRUE", "sOne": "1", "sZero": "0",
    "huge": 1e30, "hugeNegative": -1e30, "unsignedBig": 18446744073709551615
  })");
  return dictionary;
}

TEST_F(KVJSONUtilsTest, SafeString) {
  const Json& d = sampleDictionary();
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"text", "hello"},
      {"int", "3"},
      {"float", "12.5"},
      {"true", "1"},
      {"false", "0"},
      {"array", R"([1,"two"])"},
      {"object", R"({"k":"v"})"},
      {"null", "default"},
      {"missing", "default"},
      {"sEmpty", ""},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(KVJSONUtils::safeStringFromDictionary(d, key, "default"), expected) << key;
  }
  EXPECT_EQ(KVJSONUtils::safeStringFromDictionary(d, "null"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::safeStringFromDictionary(d, "int"), "3");
}

TEST_F(KVJSONUtilsTest, SafeIntegerAndDouble) {
  const Json& d = sampleDictionary();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* key;
    int64_t integer;
    double real;
  };
  // -1 is the default given.
  const std::vector<Case> cases = {
      {"int", 3, 3.0},
      {"neg", -7, -7.0},
      {"float", 12, 12.5},
      {"true", 1, 1.0},
      {"false", 0, 0.0},
      {"s12.5", 12, 12.5},
      {"sPadded", 42, 42.0},
      {"sExp", 1000, 1000.0},
      {"sNegExp", 0, -0.25},
      {"sPlus", 5, 5.0},
      {"sDot", 0, 0.5},
      {"sTrailingDot", 5, 5.0},
      {"sBig", kMax, 1e20},
      {"huge", kMax, 1e30},
      {"hugeNegative", kMin, -1e30},
      {"unsignedBig", kMax, 18446744073709551615.0},
      {"sLetters", -1, -1.0},
      {"sComma", -1, -1.0},
      {"sGrouped", -1, -1.0},
      {"sHex", -1, -1.0},
      {"sOverflow", -1, -1.0},
      {"sEmpty", -1, -1.0},
      {"sInf", -1, -1.0},
      {"sNan", -1, -1.0},
      {"sSpaceInside", -1, -1.0},
      {"null", -1, -1.0},
      {"array", -1, -1.0},
      {"object", -1, -1.0},
      {"missing", -1, -1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(d, c.key, -1), c.integer) << c.key;
    EXPECT_DOUBLE_EQ(KVJSONUtils::safeDoubleFromDictionary(d, c.key, -1.0), c.real) << c.key;
  }
  EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(d, "sLetters"), 0);
  EXPECT_EQ(KVJSONUtils::safeDoubleFromDictionary(d, "sLetters"), 0.0);
  EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(d, "s12.5"), 12);
}

TEST_F(KVJSONUtilsTest, SafeNumberKeepsTheKind) {
  const Json& d = sampleDictionary();
  const auto integer = KVJSONUtils::safeNumberFromDictionary(d, "int");
  ASSERT_TRUE(integer);
  EXPECT_TRUE(integer->is_number_integer());
  const auto fromText = KVJSONUtils::safeNumberFromDictionary(d, "sPadded");
  ASSERT_TRUE(fromText);
  EXPECT_TRUE(fromText->is_number_integer());
  EXPECT_EQ(*fromText, 42);
  EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "s12.5"), Json(12.5));
  EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "true"), Json(true));
  EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "sLetters"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "sLetters", Json(7)), Json(7));
  EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "array", Json(7)), Json(7));
}

// Text numbers from servers and files read the same whatever the player's language.
TEST_F(KVJSONUtilsTest, TextNumbersIgnoreTheDeviceLocale) {
  const Json& d = sampleDictionary();
  for (const char* locale : {"de_DE", "fr_FR", "ar_EG", "en_US"}) {
    platform::Locale::setCurrent(platform::Locale(locale, "Europe/Berlin"));
    EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(d, "s12.5"), 12) << locale;
    EXPECT_DOUBLE_EQ(KVJSONUtils::safeDoubleFromDictionary(d, "s12.5"), 12.5) << locale;
    EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(d, "sComma"), std::nullopt) << locale;
    EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(d, "sGrouped", -1), -1) << locale;
  }
}

TEST_F(KVJSONUtilsTest, SafeBool) {
  const Json& d = sampleDictionary();
  const std::vector<std::pair<const char*, bool>> withDefaultTrue = {
      {"true", true},  {"false", false}, {"int", true},    {"zeroNumber", false},
      {"float", true}, {"sYes", true},   {"sNo", false},   {"sTrueUpper", true},
      {"sOne", true},  {"sZero", false}, {"text", false},  {"sEmpty", false},
      {"null", true},  {"array", true},  {"object", true}, {"missing", true},
  };
  for (const auto& [key, expected] : withDefaultTrue) {
    EXPECT_EQ(KVJSONUtils::safeBoolFromDictionary(d, key, true), expected) << key;
  }
  EXPECT_FALSE(KVJSONUtils::safeBoolFromDictionary(d, "missing"));
  EXPECT_TRUE(KVJSONUtils::safeBoolFromDictionary(d, "sYes"));
}

TEST_F(KVJSONUtilsTest, SafeArrayAndDictionary) {
  const Json& d = sampleDictionary();
  EXPECT_EQ(KVJSONUtils::safeArrayFromDictionary(d, "array"), Json::array({1, "two"}));
  EXPECT_EQ(KVJSONUtils::safeArrayFromDictionary(d, "object"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::safeArrayFromDictionary(d, "text", Json::array()), Json::array());
  EXPECT_EQ(KVJSONUtils::safeDictionaryFromDictionary(d, "object"), Json({{"k", "v"}}));
  EXPECT_EQ(KVJSONUtils::safeDictionaryFromDictionary(d, "array"), std::nullopt);
  EXPECT_EQ(KVJSONUtils::safeDictionaryFromDictionary(d, "null", Json::object()), Json::object());
}

TEST_F(KVJSONUtilsTest, GettersOnSomethingThatIsNoDictionaryGiveTheDefault) {
  for (const Json& notADictionary :
       {Json(nullptr), Json::array({1}), Json("text"), Json(5), Json(Json::value_t::discarded)}) {
    EXPECT_EQ(KVJSONUtils::safeStringFromDictionary(notADictionary, "0", "d"), "d");
    EXPECT_EQ(KVJSONUtils::safeNumberFromDictionary(notADictionary, "0"), std::nullopt);
    EXPECT_EQ(KVJSONUtils::safeIntegerFromDictionary(notADictionary, "0", 9), 9);
    EXPECT_EQ(KVJSONUtils::safeDoubleFromDictionary(notADictionary, "0", 9.5), 9.5);
    EXPECT_TRUE(KVJSONUtils::safeBoolFromDictionary(notADictionary, "0", true));
    EXPECT_EQ(KVJSONUtils::safeArrayFromDictionary(notADictionary, "0"), std::nullopt);
    EXPECT_EQ(KVJSONUtils::safeDictionaryFromDictionary(notADictionary, "0"), std::nullopt);
  }
}

TEST_F(KVJSONUtilsTest, StrictMembersGiveOnlyTheKindAskedFor) {
  const Json data = {{"text", "a"},  {"empty", ""},     {"integer", 42},  {"real", 2.5},
                     {"flag", true}, {"none", nullptr}, {"list", {1, 2}}, {"dict", {{"k", 1}}}};
  struct Case {
    const char* key;
    std::optional<std::string> string;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"text", "a", "a"},
      {"empty", "", ""},
      {"integer", std::nullopt, "42"},
      {"real", std::nullopt, "2.5"},
      {"flag", std::nullopt, std::nullopt},
      {"none", std::nullopt, std::nullopt},
      {"list", std::nullopt, std::nullopt},
      {"dict", std::nullopt, std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVJSONUtils::stringMember(data, c.key), c.string) << c.key;
    EXPECT_EQ(KVJSONUtils::textMember(data, c.key), c.text) << c.key;
    EXPECT_EQ(KVJSONUtils::member(data, c.key) != nullptr, std::string(c.key) != "missing")
        << c.key;
  }
  ASSERT_NE(KVJSONUtils::member(data, "none"), nullptr);
  EXPECT_TRUE(KVJSONUtils::member(data, "none")->is_null());
  for (const Json& other : {Json(nullptr), Json::array({"text"}), Json("text")}) {
    EXPECT_EQ(KVJSONUtils::member(other, "text"), nullptr) << other.dump();
    EXPECT_EQ(KVJSONUtils::stringMember(other, "text"), std::nullopt) << other.dump();
    EXPECT_EQ(KVJSONUtils::textMember(other, "text"), std::nullopt) << other.dump();
  }
  EXPECT_EQ(loggedCount("JSON"), 0u) << "a missing or other kind of member is no error";
}

TEST_F(KVJSONUtilsTest, ValueAtPath) {
  const auto config = KVJSONUtils::objectFromJSONString(R"({
    "ad_config": {"BannerIds": [{"ad_type": "banner", "id": "b1"}, {"ad_type": "mrec"}]},
    "items": [10, 20], "nothing": null, "text": "s", "a.b": 1, "": {"": 5}
  })");
  ASSERT_TRUE(config);
  const std::vector<std::pair<const char*, std::optional<Json>>> cases = {
      {"ad_config.BannerIds.0.ad_type", Json("banner")},
      {"ad_config.BannerIds.1.ad_type", Json("mrec")},
      {"ad_config.BannerIds.1.id", std::nullopt},
      {"ad_config.BannerIds.0", Json({{"ad_type", "banner"}, {"id", "b1"}})},
      {"items.foo", Json(10)},
      {"items.1", Json(20)},
      {"items.1abc", Json(20)},
      {"items.-1", std::nullopt},
      {"items.2", std::nullopt},
      {"items.99999999999999999999", std::nullopt},
      {"items.0.x", std::nullopt},
      {"nothing", std::nullopt},
      {"nothing.x", std::nullopt},
      {"text.length", std::nullopt},
      {"missing", std::nullopt},
      {"a.b", std::nullopt},  // a key holding a dot cannot be reached
      {".", Json(5)},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(KVJSONUtils::valueAtPath(path, *config), expected) << path;
  }
  EXPECT_EQ(KVJSONUtils::valueAtPath("items", *config), Json::array({10, 20}));
  EXPECT_EQ(KVJSONUtils::valueAtPath("a", Json(nullptr)), std::nullopt);
  EXPECT_EQ(KVJSONUtils::valueAtPath("0", Json::array({"first"})), Json("first"));
}

TEST_F(KVJSONUtilsTest, SetValueAtPath) {
  Json empty = Json::object();
  EXPECT_TRUE(KVJSONUtils::setValue(Json(1), "a.b.c", empty));
  EXPECT_EQ(empty, Json::parse(R"({"a":{"b":{"c":1}}})"));

  Json withString = {{"a", "text"}};
  EXPECT_FALSE(KVJSONUtils::setValue(Json(1), "a.b", withString));
  EXPECT_EQ(withString, Json({{"a", "text"}}));

  Json withArray = {{"a", {1, 2}}};
  EXPECT_FALSE(KVJSONUtils::setValue(Json(1), "a.0", withArray));  // arrays are never entered

  Json existing = Json::parse(R"({"x":{"y":1},"n":null})");
  EXPECT_TRUE(KVJSONUtils::setValue(Json("z"), "x.z", existing));
  EXPECT_TRUE(KVJSONUtils::setValue(Json(true), "n.m", existing));
  EXPECT_TRUE(KVJSONUtils::setValue(std::nullopt, "x.y", existing));
  EXPECT_TRUE(KVJSONUtils::setValue(Json::array({1}), "top", existing));
  EXPECT_EQ(existing, Json::parse(R"({"x":{"y":null,"z":"z"},"n":{"m":true},"top":[1]})"));

  Json notADictionary = Json::array();
  EXPECT_FALSE(KVJSONUtils::setValue(Json(1), "a", notADictionary));
  Json null;
  EXPECT_FALSE(KVJSONUtils::setValue(Json(1), "a", null));
  EXPECT_TRUE(null.is_null());
}

TEST_F(KVJSONUtilsTest, MergeLetsTheSecondWinAtEveryLevel) {
  const Json first = Json::parse(R"({"a":{"x":1,"y":2},"b":1,"list":[1,2],"keep":true})");
  const Json second = Json::parse(R"({"a":{"y":3},"b":{"c":1},"list":[3],"new":"n"})");
  EXPECT_EQ(KVJSONUtils::mergeDictionary(first, second),
            Json::parse(R"({"a":{"x":1,"y":3},"b":{"c":1},"list":[3],"keep":true,"new":"n"})"));
  EXPECT_EQ(KVJSONUtils::mergeDictionary(Json(nullptr), second), second);
  EXPECT_EQ(KVJSONUtils::mergeDictionary(first, Json(nullptr)), first);
  EXPECT_EQ(KVJSONUtils::mergeDictionary(Json::parse(R"({"a":{"b":{"c":1,"d":2}}})"),
                                         Json::parse(R"({"a":{"b":{"d":3}}})")),
            Json::parse(R"({"a":{"b":{"c":1,"d":3}}})"));
}

TEST_F(KVJSONUtilsTest, Measures) {
  struct Case {
    Json object;
    size_t depth;
    size_t count;
  };
  const std::vector<Case> cases = {
      {Json(Json::value_t::discarded), 0, 0},
      {Json(nullptr), 0, 0},
      {Json(5), 1, 1},
      {Json("s"), 1, 1},
      {Json::object(), 1, 1},
      {Json::array(), 1, 1},
      {Json::array({nullptr}), 1, 1},
      {Json{{"a", 1}}, 2, 2},
      {Json::parse(R"({"a":{"b":[1,2]},"c":null,"d":"x"})"), 4, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVJSONUtils::jsonDepth(c.object), c.depth) << description(c.object);
    EXPECT_EQ(KVJSONUtils::jsonObjectCount(c.object), c.count) << description(c.object);
  }
  // Trees built in code are measured without recursion.
  const Json deep = nested(100000);
  EXPECT_EQ(KVJSONUtils::jsonDepth(deep), 100000u);
  EXPECT_EQ(KVJSONUtils::jsonObjectCount(deep), 100000u);
  EXPECT_FALSE(KVJSONUtils::isValidJSONObject(deep));
}

TEST_F(KVJSONUtilsTest, AllKeysInObject) {
  const Json object =
      Json::parse(R"({"a":{"b":1,"a":2},"list":[{"c":1},{"b":2},[{"d":null}]],"e":"x"})");
  const Json keys = KVJSONUtils::allKeysInObject(object);
  std::vector<std::string> sorted = keys.get<std::vector<std::string>>();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c", "d", "e", "list"}));
  EXPECT_EQ(KVJSONUtils::allKeysInObject(Json(3)), Json::array());
  EXPECT_EQ(KVJSONUtils::allKeysInObject(Json::array({1, 2})), Json::array());
}

}  // namespace
}  // namespace orvane
