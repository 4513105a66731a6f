/*
 * Checks the text that description gives for each kind of Json value, and the verdicts of
 * sameJson. Both are driven mainly by tables whose rows fail under their own label without
 * stopping the rows after them. Smaller tests cover reading a double back, an optional without a
 * value, and raw bytes that are not UTF-8.
 */
#include "platform/base/Description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

struct DescriptionCase {
  const char* label;
  Json value;
  std::string expected;
};

TEST(DescriptionTest, RendersEveryKindOfValue) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows around 1e15 fix where the form changes: 999999999999999.0 is printed as an integer,
  // while 1e15 takes the %g form and needs one digit to read back, giving "1e+15".
  // 1234567890123456.0 takes %g too but needs 16 digits, and at that precision %g writes it
  // without an exponent. A boolean is "1" alone but stays true inside an array.
  const DescriptionCase cases[] = {
      {"string", "plain", "plain"},
      {"unicode string", "中文 ✓ 😀", "中文 ✓ 😀"},
      {"empty string", "", ""},
      {"integer", 42, "42"},
      {"negative integer", -7, "-7"},
      {"largest unsigned", std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
      {"smallest integer", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {"integral double", 3.0, "3"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "-0"},
      {"large integral double", 1e14, "100000000000000"},
      {"largest printed in full", 999999999999999.0, "999999999999999"},
      {"first with an exponent", 1e15, "1e+15"},
      {"integral above the limit", 1234567890123456.0, "1234567890123456"},
      {"huge", 1e300, "1e+300"},
      {"largest double", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {"fraction", 0.1, "0.1"},
      {"half", -2.25, "-2.25"},
      {"third", 1.0 / 3.0, "0.3333333333333333"},
      {"small fraction", 0.0001, "0.0001"},
      {"tiny", 2.5e-7, "2.5e-07"},
      {"denormal", 5e-324, "5e-324"},
      {"nan", std::nan(""), "nan"},
      {"infinity", inf, "inf"},
      {"negative infinity", -inf, "-inf"},
      {"true", true, "1"},
      {"false", false, "0"},
      {"null", nullptr, "<null>"},
      {"empty object", Json::object(), "{}"},
      {"empty array", Json::array(), "[]"},
      {"nested, in member order", Json{{"b", 1}, {"a", Json::array({true, nullptr, 1.5, "x"})}},
       R"({"b":1,"a":[true,null,1.5,"x"]})"},
      {"doubles inside JSON keep JSON's form", Json{{"x", 2.0}}, R"({"x":2.0})"},
      {"invalid UTF-8 inside JSON is replaced", Json::array({std::string("a\xff")}),
       "[\"a\xEF\xBF\xBD\"]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(description(c.value), c.expected) << c.label;
  }
}

TEST(DescriptionTest, DoubleTextReadsBackToTheSameDouble) {
  // 9007199254740993.0 is 2^53 + 1, which no double holds, so the literal is already
  // 9007199254740992 before the call, and the text has to read back to that.
  for (double value :
       {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-310, 123456.789, 9007199254740993.0, 1e22, -4.35e-100}) {
    std::string text = description(Json(value));
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    // A mantissa padded with a zero, as in "1.0e+22", would read back correctly and still not be
    // the shortest form.
    EXPECT_EQ(text.find(".0e"), std::string::npos) << text;
  }
}

TEST(DescriptionTest, AbsentIsDistinctFromNull) {
  EXPECT_EQ(description(std::optional<Json>()), "(null)");
  // This optional has a value, a JSON null, so the text comes from the null itself and not from
  // the absent branch.
  EXPECT_EQ(description(std::optional<Json>(Json(nullptr))), "<null>");
  EXPECT_EQ(description(std::optional<int>(5)), "5");
  EXPECT_EQ(description(std::optional<std::string>()), "(null)");
  EXPECT_EQ(description(std::optional<std::string>("text")), "text");
}

TEST(DescriptionTest, TopLevelStringIsGivenBackByteForByte) {
  // Neither byte can occur in UTF-8. Inside an array they would be replaced when the JSON is
  // written; a string on its own is not written as JSON.
  std::string bytes = "a\xff\xfe";
  EXPECT_EQ(description(Json(bytes)), bytes);
}

struct SameCase {
  const char* label;
  Json a;
  Json b;
  bool same;
};

TEST(SameJsonTest, ComparesByValue) {
  // The large numbers rule out comparing through double: 9007199254740993 would round to
  // 9007199254740992 and the largest unsigned to 2^64, making both pairs look equal. The row with
  // -1 rules out a cast to unsigned, which would turn it into that same largest value.
  const SameCase cases[] = {
      {"members in another order", Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}, true},
      {"nested members in another order", Json{{"o", {{"x", 1}, {"y", {1, 2}}}}},
       Json{{"o", {{"y", {1, 2}}, {"x", 1}}}}, true},
      {"a missing member", Json{{"a", 1}}, Json{{"a", 1}, {"b", 2}}, false},
      {"a different member value", Json{{"a", 1}}, Json{{"a", 2}}, false},
      {"arrays keep their order", Json{1, 2}, Json{2, 1}, false},
      {"equal arrays", Json{1, "x", nullptr}, Json{1, "x", nullptr}, true},
      {"integer and integral double", 1, 1.0, true},
      {"unsigned and signed", Json(uint64_t{7}), Json(int64_t{7}), true},
      {"negative and huge unsigned", -1, std::numeric_limits<uint64_t>::max(), false},
      {"beyond double precision", int64_t{9007199254740993}, 9007199254740992.0, false},
      {"unsigned max and 2^64", std::numeric_limits<uint64_t>::max(), 18446744073709551616.0,
       false},
      {"fraction and integer", 1.5, 1, false},
      {"zero and negative zero", 0.0, -0.0, true},
      {"nan is never equal", std::nan(""), std::nan(""), false},
      {"true is not 1", true, 1, false},
      {"false is not 0", false, 0, false},
      {"string is not number", "1", 1, false},
      {"null and null", nullptr, nullptr, true},
      {"null and empty object", nullptr, Json::object(), false},
      {"empty object and empty array", Json::object(), Json::array(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameJson(c.a, c.b), c.same) << c.label;
    // Mixed number types can take a different path on each side, so the verdict must hold both
    // ways round.
    EXPECT_EQ(sameJson(c.b, c.a), c.same) << c.label << " (swapped)";
  }
}

}  // namespace
}  // namespace orvane
