#include "platform/base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/Error.h"

namespace orvane {
namespace {

enum class Level { Warning = 3 };

struct FormatCase {
  std::string actual;
  std::string expected;
};

void expectAll(std::initializer_list<FormatCase> cases) {
  int row = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << "row " << row;
    ++row;
  }
}

TEST(FormatTest, ObjectConversionUsesDescription) {
  std::string text = "text";
  std::string_view view = "view";
  expectAll({
      {format("[LXHTTPService] 切换到生产环境: %@", "https://api.example.com"),
       "[LXHTTPService] 切换到生产环境: https://api.example.com"},
      {format("%@", Json{{"a", 1}, {"b", {true}}}), R"({"a":1,"b":[true]})"},
      {format("%@", Json(nullptr)), "<null>"},
      {format("%@ %@", text, view), "text view"},
      {format("%@", 42), "42"},
      {format("%@", 2.0), "2"},
      {format("%@", 0.1), "0.1"},
      {format("%@ %@", true, false), "1 0"},
      {format("%@", 'A'), "A"},
      {format("%@", std::optional<int>()), "(null)"},
      {format("%@", std::optional<std::string>("set")), "set"},
      {format("%@", std::optional<Json>(Json::array({1}))), "[1]"},
      {format("%@", Level::Warning), "3"},
      {format("%@", Error("d", 1, "m")), "Error Domain=d Code=1 \"m\""},
      {format("%@", static_cast<const char*>(nullptr)), "(null)"},
  });
}

TEST(FormatTest, PrintfConversions) {
  expectAll({
      {format("%d %i", 42, -5), "42 -5"},
      {format("%ld %lu %lld %llu", 7L, 8UL, -9LL, std::numeric_limits<uint64_t>::max()),
       "7 8 -9 18446744073709551615"},
      {format("%u %zu", 7u, size_t{3}), "7 3"},
      {format("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
      {format("%02ld:%02ld", 7L, 30L), "07:30"},
      {format("%+d % d", 5, 5), "+5  5"},
      {format("%f", 1.5), "1.500000"},
      {format("%.2f %.0f %.3f", 3.14159, 2.5, -0.0005), "3.14 2 -0.001"},
      {format("%08.3f", 3.14159), "0003.142"},
      {format("%e %E", 12345.678, 0.00012), "1.234568e+04 1.200000E-04"},
      {format("%g %g %g", 0.0001, 1e20, 100.0), "0.0001 1e+20 100"},
      {format("%x %X %#x %o", 255, 255, 255, 8), "ff FF 0xff 10"},
      {format("%s|%-8s|%8s", "abc", "ab", "ab"), "abc|ab      |      ab"},
      {format("%.2s", "abcdef"), "ab"},
      {format("%c%c", 'o', 'k'), "ok"},
      {format("%c", 0x4E2D), "中"},
      {format("100%% %d%%", 5), "100% 5%"},
      {format("%5@|%-5@|", "ab", "ab"), "   ab|ab   |"},
      {format("%2$@ %1$@", "a", "b"), "b a"},
      {format("%*d|%-*d|%*d", 5, 42, 4, 1, -4, 7), "   42|1   |7   "},
      {format("%.*f", 2, 3.14159), "3.14"},
      {format("no conversions"), "no conversions"},
  });
}

TEST(FormatTest, WidthAndPrecisionCountCharactersAsTheOriginalDoes) {
  expectAll({
      // %@ counts UTF-16 units: é is one, 😀 two.
      {format("%-4@|", "é"), "é   |"},
      {format("%3@|", "😀"), " 😀|"},
      {format("%.1@|", "😀a"), "|"},
      {format("%.2@|", "😀a"), "😀|"},
      // %s counts bytes but never cuts a character.
      {format("%.1s|", "é"), "|"},
      {format("%.2s|", "éa"), "é|"},
      {format("%4s|", "é"), "  é|"},
  });
}

TEST(FormatTest, MismatchedArgumentsRenderSensibly) {
  const void* pointer = reinterpret_cast<const void*>(0x1234);
  expectAll({
      {format("%d", "text"), "text"},
      {format("%5d|", "ab"), "   ab|"},
      {format("%d %d", 2.9, -2.9), "2 -2"},
      {format("%f", 3), "3.000000"},
      {format("%d", true), "1"},
      {format("%s %s", 42, 1.5), "42 1.5"},
      {format("%s", Json{{"k", "v"}}), R"({"k":"v"})"},
      {format("%u", -1), "4294967295"},
      {format("%lu", -1L), "18446744073709551615"},
      {format("%x", int8_t{-1}), "ff"},
      {format("%d", Json("12")), "12"},
      {format("%d %.1f", Json(5), Json(2.26)), "5 2.3"},
      {format("%d", std::optional<int>()), "(null)"},
      {format("%d %f", std::nan(""), std::numeric_limits<double>::infinity()), "nan inf"},
      {format("%c", "str"), "str"},
      {format("%p", pointer), "0x1234"},
      {format("%p", nullptr), "(null)"},
      {format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {format("%#d", 5), "5"},
  });
}

TEST(FormatTest, MissingExtraAndMalformedPartsNeverFail) {
  expectAll({
      {format("a%db"), "ab"},
      {format("%d and %d", 1), "1 and "},
      {format("%5d|"), "|"},
      {format("%3$@|", "a"), "|"},
      {format("%d", 1, 2, 3), "1"},
      {format("%k %d", 1), "%k 1"},
      {format("[%n]", 5), "[]"},
      {format("tail %"), "tail %"},
      {format("tail %-5l"), "tail %-5l"},
      {format(nullptr, 1), ""},
  });
  EXPECT_EQ(format("%99999999d", 1).size(), 4096u);
  EXPECT_EQ(format("%*d", std::numeric_limits<int>::min(), 1).size(), 4096u);
}

}  // namespace
}  // namespace orvane
