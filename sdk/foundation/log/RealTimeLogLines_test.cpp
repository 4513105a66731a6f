#include "sdk/foundation/log/RealTimeLogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using Lines = std::vector<std::string>;
using Tags = std::optional<std::vector<KVLogTag>>;

constexpr const char* kInfo = "2026-01-01 08:00:00.000 INFO [Background] [AD] loaded";
constexpr const char* kError = "2026-01-01 08:00:00.000 ERROR [Main] [NETWORK] failed";
constexpr const char* kWarning = "2026-01-01 08:00:00.001 WARNING [com.orvane.log] [LOGIN] slow";

TEST(RealTimeLogLinesTest, TheLevelOfALineIsTheFirstWordFoundInTableOrder) {
  EXPECT_EQ(RealTimeLogLines::levelOfLine(kInfo), KVLogLevelInfo);
  EXPECT_EQ(RealTimeLogLines::levelOfLine(kError), KVLogLevelError);
  EXPECT_EQ(RealTimeLogLines::levelOfLine("VERBOSE and ERROR"), KVLogLevelVerbose);
  EXPECT_EQ(RealTimeLogLines::levelOfLine("an ERROR with DEBUG"), KVLogLevelDebug);
  EXPECT_EQ(RealTimeLogLines::levelOfLine("[Console] hello"), std::nullopt);
  EXPECT_EQ(RealTimeLogLines::levelOfLine("info in lower case"), std::nullopt);
}

TEST(RealTimeLogLinesTest, TheLevelAndTagFilters) {
  struct Case {
    const char* name;
    const char* line;
    KVLogLevel minimum;
    Tags tags;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"info at info", kInfo, KVLogLevelInfo, std::nullopt, true},
      {"info below warning", kInfo, KVLogLevelWarning, std::nullopt, false},
      {"error at warning", kError, KVLogLevelWarning, std::nullopt, true},
      {"warning at warning", kWarning, KVLogLevelWarning, std::nullopt, true},
      {"error at error", kError, KVLogLevelError, std::nullopt, true},
      {"no level passes", "[Console] x", KVLogLevelError, std::nullopt, true},
      {"empty filter passes nothing", kInfo, KVLogLevelInfo, std::vector<KVLogTag>{}, false},
      {"tag in filter", kInfo, KVLogLevelInfo, std::vector<KVLogTag>{KVLogTagAd}, true},
      {"tag not in filter", kError, KVLogLevelInfo, std::vector<KVLogTag>{KVLogTagAd}, false},
      {"second tag", kError, KVLogLevelInfo, std::vector<KVLogTag>{KVLogTagAd, KVLogTagNetwork},
       true},
      {"a thread label with dots", kWarning, KVLogLevelInfo, std::vector<KVLogTag>{KVLogTagLogin},
       true},
      {"no tag in a plain line", "[Console] AD", KVLogLevelInfo, std::vector<KVLogTag>{KVLogTagAd},
       false},
      {"the level test comes first", kInfo, KVLogLevelError, std::vector<KVLogTag>{KVLogTagAd},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RealTimeLogLines::shouldDisplayLogLine(c.line, c.minimum, c.tags), c.shown);
  }
  EXPECT_EQ(RealTimeLogLines::tagOfLine(kWarning), "LOGIN");
  EXPECT_EQ(RealTimeLogLines::tagOfLine("[Console] [AD]"), std::nullopt);
}

TEST(RealTimeLogLinesTest, FormattedLinesLeaveOutTheSwitchedOffParts) {
  using Format = RealTimeLogLines::Format;
  struct Case {
    Format format;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{true, true, true, true}, "2026-01-01 08:00:00.000 INFO [Background] [AD] loaded"},
      {{true, true, true, false}, "2026-01-01 08:00:00.000 INFO [AD] loaded"},
      {{false, true, true, false}, "INFO [AD] loaded"},
      {{false, false, true, false}, "[AD] loaded"},
      {{false, false, false, false}, "loaded"},
      {{true, false, false, true}, "2026-01-01 08:00:00.000 [Background] loaded"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealTimeLogLines::formattedLine(kInfo, c.format), c.line);
  }
  EXPECT_EQ(RealTimeLogLines::formattedLine("[Console] plain", {false, false, false, false}),
            "[Console] plain");
  EXPECT_EQ(RealTimeLogLines::formattedLine(kWarning, {true, true, true, false}),
            "2026-01-01 08:00:00.001 WARNING [LOGIN] slow");
}

TEST(RealTimeLogLinesTest, LoggerLines) {
  EXPECT_TRUE(RealTimeLogLines::isKVLogFormattedLine(kInfo));
  EXPECT_TRUE(RealTimeLogLines::isKVLogFormattedLine(kWarning));
  EXPECT_FALSE(RealTimeLogLines::isKVLogFormattedLine("2026-01-01 08:00:00.000 INFO loaded"));
  EXPECT_FALSE(RealTimeLogLines::isKVLogFormattedLine("2026-01-01 08:00:00 INFO [a] [b] x"));
  EXPECT_FALSE(RealTimeLogLines::isKVLogFormattedLine(" 2026-01-01 08:00:00.000 INFO [a] [b]"));
  EXPECT_FALSE(RealTimeLogLines::isKVLogFormattedLine("2026-01-01 08:00:00.000 NOTICE [a] [b]"));
}

TEST(RealTimeLogLinesTest, MatchesAndOccurrences) {
  const Lines lines = {"Ad loaded", "ad shown", "network"};
  EXPECT_EQ(RealTimeLogLines::matches(lines, "AD", false), (Lines{"Ad loaded", "ad shown"}));
  EXPECT_EQ(RealTimeLogLines::matches(lines, "Ad", true), (Lines{"Ad loaded"}));
  EXPECT_TRUE(RealTimeLogLines::matches(lines, "zzz", false).empty());
  EXPECT_EQ(RealTimeLogLines::occurrences("Error, error, ERR", "err", false),
            (std::vector<size_t>{0, 7, 14}));
  EXPECT_EQ(RealTimeLogLines::occurrences("Error, error", "err", true), (std::vector<size_t>{7}));
  EXPECT_TRUE(RealTimeLogLines::occurrences("abc", "", false).empty());
  EXPECT_EQ(RealTimeLogLines::occurrences("日志日志", "日志", true), (std::vector<size_t>{0, 6}));
}

TEST(RealTimeLogLinesTest, TheMemoryWordAtItsEdges) {
  EXPECT_EQ(RealTimeLogLines::memoryWord(1073741825), "充足");
  EXPECT_EQ(RealTimeLogLines::memoryWord(1073741824), "正常");
  EXPECT_EQ(RealTimeLogLines::memoryWord(536870913), "正常");
  EXPECT_EQ(RealTimeLogLines::memoryWord(536870912), "紧张");
  EXPECT_EQ(RealTimeLogLines::memoryWord(0), "紧张");
}

}  // namespace
}  // namespace orvane
