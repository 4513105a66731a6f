#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/foundation/log/KVLogTypes.h"

namespace orvane {

// The on-screen log window's rules for lines, free of any view: which lines pass its filters, how
// a logger line is trimmed to the parts it shows, and how it searches.
struct RealTimeLogLines {
  // Which parts of a logger line ("<date> <LEVEL> [<thread>] [<TAG>] <message>") are shown.
  struct Format {
    bool showTimestamp = true;
    bool showLevel = true;
    bool showTag = true;
    bool showThread = false;
  };

  // The level a line speaks of: the first of "VERBOSE", "DEBUG", "INFO", "WARNING", "ERROR" (in
  // that order) that it contains; none for a line with none of them.
  static std::optional<KVLogLevel> levelOfLine(std::string_view line);
  // The tag name between the brackets after the thread, for a logger line.
  static std::optional<std::string> tagOfLine(std::string_view line);
  // The level test (a line without a level passes), then, when a tag filter is set, the tag test:
  // the line's tag is the name of one of the tags (an empty filter passes nothing).
  static bool shouldDisplayLogLine(std::string_view line, KVLogLevel minimumLevel,
                                   const std::optional<std::vector<KVLogTag>>& visibleTags);
  // The line without the parts whose switch is off.
  static std::string formattedLine(std::string line, const Format& format);
  // A finished logger line: the date, a level word and two bracketed parts.
  static bool isKVLogFormattedLine(std::string_view line);

  // The lines that contain `keyword` (both in ASCII lower case unless case-sensitive).
  static std::vector<std::string> matches(const std::vector<std::string>& lines,
                                          std::string_view keyword, bool caseSensitive);
  // Where `keyword` occurs in `text`, as byte offsets.
  static std::vector<size_t> occurrences(std::string_view text, std::string_view keyword,
                                         bool caseSensitive);

  // "充足" above 1 GiB of physical memory, "正常" above 512 MiB, else "紧张".
  static std::string memoryWord(uint64_t physicalMemory);
  static std::string joined(const std::vector<std::string>& lines, std::string_view separator);
};

}  // namespace orvane
