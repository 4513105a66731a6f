/*
 * Holds deferred rendering to the output of format itself: most cases pass the same arguments to
 * both and compare the results, so the expected text is seldom spelled out. The remaining cases
 * change or destroy the sources between capture and rendering, which shows that the buffer keeps
 * no reference to them. Together they cover the argument kinds, the JSON node kinds, and argument
 * counts on both sides of the reader's inline limit.
 */
#include "platform/base/DeferredFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"

namespace orvane {
namespace {

// Stored as its underlying int, so it is captured as the signed number 3.
enum class Level { Warning = 3 };

// Renders later exactly what format() renders now.
template <class... Args>
void expectSame(const char* fmt, const Args&... args) {
  const std::string now = format(fmt, args...);
  EXPECT_EQ(DeferredFormat::capture(fmt, args...).render(), now) << fmt;
}

TEST(DeferredFormatTest, NumbersCharactersAndBooleansKeepTheirKinds) {
  // Negative values under unsigned and hexadecimal conversions, where the size of the original
  // type, kept as the width byte, can affect the text.
  expectSame("%d %ld %lu %u %x %o", 42, int64_t{-7}, uint64_t{18446744073709551615ULL}, -1,
             int16_t{-1}, 8u);
  // int8_t is captured as a signed integer of width 1, not as a character, so 66 reaches %c as a
  // number.
  expectSame("%c %c %@", 'A', int8_t{66}, 'z');
  expectSame("%@ %@ %d %s", true, false, true, "x");
  expectSame("%.2f %e %g %@ %@ %@", 3.14159, 1e-7, 2.5, 2.0, 0.1, -0.0);
  expectSame("%@ %@ %@", std::nan(""), std::numeric_limits<double>::infinity(), 1e15);
  // Conversions that do not fit the argument's type must also come out alike.
  expectSame("%f %d", 3, 2.9);
  expectSame("%@", Level::Warning);
  expectSame("%*d|%-*.*f|%2$@", 6, 42, 8, 2, 1.5);
}

TEST(DeferredFormatTest, TextsAreCopiedWhenTaken) {
  auto text = std::make_unique<std::string>("taken now");
  std::string_view view = *text;
  char array[] = "array";
  const char* none = nullptr;
  // Rendered up front, while the sources still hold the values that the capture is to preserve.
  const std::string expected = format("%@ %@ %s %@ %s %.3@", *text, view, array, none, none, "ab");
  DeferredFormat deferred =
      DeferredFormat::capture("%@ %@ %s %@ %s %.3@", *text, view, array, none, none, "ab");
  // One source is overwritten and freed, which also leaves `view` dangling, and the array is
  // edited; a stored pointer to either would show here.
  text->assign("changed afterwards");
  text.reset();
  array[0] = 'X';
  EXPECT_EQ(deferred.render(), expected);
  // The explicit length of 3 keeps the '\0' inside the string; the stored length has to carry the
  // text past it.
  expectSame("%@ %@ %@", std::string("汉字 ünïcödé"), std::string(), std::string("a\0b", 3));
}

TEST(DeferredFormatTest, JsonValuesRenderAsTheirDescriptionAtTheTimeTaken) {
  // Has a member for each scalar kind, and nested and empty containers. The big number exceeds
  // int64_t, so it needs the unsigned node, and "bad" holds bytes that are not valid UTF-8.
  Json event = {{"eventName", "level_win"},
                {"level_id", 12},
                {"big", uint64_t{18446744073709551615ULL}},
                {"negative", -3},
                {"ratio", 0.25},
                {"whole", 3.0},
                {"flag", true},
                {"none", nullptr},
                {"nested", {{"list", {1, "two", {{"three", 3}}, Json::array(), Json::object()}}}},
                {"text", "quote \" backslash \\ newline \n tab \t 汉字"},
                {"bad", std::string("\xff\xfe ok")}};
  expectSame("[EventReport] 属性: %@", event);
  const std::string before = format("%@ %@", event, Json::array({1, 2.5, "x"}));
  // The array is a temporary that is gone before render() runs.
  DeferredFormat deferred = DeferredFormat::capture("%@ %@", event, Json::array({1, 2.5, "x"}));
  event["level_id"] = 13;
  event.erase("text");
  EXPECT_EQ(deferred.render(), before);
}

TEST(DeferredFormatTest, BinaryAndDiscardedValuesRenderAsTheirDescription) {
  Json holder = Json::object();
  // One binary without a subtype and one with, to take both branches when reading back.
  holder["raw"] = Json::binary({1, 2, 255});
  holder["typed"] = Json::binary({7}, 42);
  holder["gone"] = Json(Json::value_t::discarded);
  // Inside `holder` these kinds pass through the flat copy, while at the top level they are
  // described at capture.
  expectSame("%@ | %@ | %@", holder, Json::binary({9, 8}), Json(Json::value_t::discarded));
}

TEST(DeferredFormatTest, ScalarJsonUnderNumericConversionsKeepsItsKind) {
  expectSame("%d %@ %.1f %@ %@ %@ %5@", Json(7), Json(uint64_t{9}), Json(2.5), Json(true),
             Json(nullptr), Json("text"), Json("ab"));
  expectSame("%d %x", Json("not a number"), Json(-1));
}

TEST(DeferredFormatTest, AbsentOptionalsNullPointersAndRecords) {
  std::optional<std::string> absent;
  std::optional<std::string> present = "here";
  std::optional<int64_t> number = 5;
  std::optional<Json> json = Json{{"a", 1}};
  // An absent optional of Json gives "(null)", while a present one is captured like the Json it
  // holds.
  expectSame("%@ %@ %@ %d %@ %@", absent, present, nullptr, number, json, std::optional<Json>());
  const Error error = Error::withDescription("Domain", 7, "went wrong");
  expectSame("%@ | %@", error, error.localizedDescription());
  int value = 0;
  const void* pointer = &value;
  expectSame("%p %@", pointer, &value);
}

TEST(DeferredFormatTest, MissingAndExtraArgumentsAndAFormatAlone) {
  expectSame("no arguments %% here");
  expectSame("%@ and %@", "one");
  expectSame("%@", "one", "two", 3);
  // Up to eight arguments and past them, positional ones included.
  expectSame("%@ %@ %@ %@ %@ %@ %@ %@", 1, "two", 3.5, 'c', true, int64_t{-6}, "seven", 8u);
  // Ten arguments exceed the eight kept inline, and the positional conversions reach one that was
  // moved over and one appended later.
  expectSame("%@ %@ %@ %@ %@ %@ %@ %@ %@ %@ %10$@ %1$@", 1, "two", 3.5, 'c', true, int64_t{-6},
             "seven", 8u, "nine", Json({{"ten", 10}}));
  const char* none = nullptr;
  // A null format is captured as an empty one, so the capture is not empty() although its text is;
  // the default-constructed object below holds nothing at all.
  expectSame(none);
  EXPECT_EQ(DeferredFormat().render(), "");
  EXPECT_TRUE(DeferredFormat().empty());
}

}  // namespace
}  // namespace orvane
