#include "sdk/foundation/log/RealTimeLogLines.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

#include "platform/base/AsciiText.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

// Compiled once per process; a compiled pattern is immutable and safe to share across threads.
const icu::RegexPattern* compile(const char* source) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<icu::RegexPattern> pattern(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
  return U_SUCCESS(status) ? pattern.release() : nullptr;
}

const icu::RegexPattern* loggerLinePattern() {
  static const icu::RegexPattern* pattern = compile(
      R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\s+(VERBOSE|DEBUG|INFO|WARNING|ERROR)\s+\[[^\]]+\]\s+\[[^\]]+\])");
  return pattern;
}

// The parts of a logger line, each with the blanks after it: date, level, thread, tag.
const icu::RegexPattern* partsPattern() {
  static const icu::RegexPattern* pattern = compile(
      R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\s*)?((?:VERBOSE|DEBUG|INFO|WARNING|ERROR|UNKNOWN)\s+)?(\[[^\]]+\]\s*)?(\[\w+\]\s*)?)");
  return pattern;
}

struct Parts {
  icu::UnicodeString text;
  std::array<std::pair<int32_t, int32_t>, 4> groups{};  // start, end; -1 when absent
};

std::optional<Parts> parts(std::string_view line) {
  const icu::RegexPattern* pattern = partsPattern();
  if (!pattern) return std::nullopt;
  Parts result;
  result.text = icu::UnicodeString::fromUTF8(icu::StringPiece(line.data(), line.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(result.text, status));
  if (U_FAILURE(status) || !matcher || !matcher->lookingAt(status)) return std::nullopt;
  for (int32_t group = 1; group <= 4; ++group) {
    result.groups[group - 1] = {matcher->start(group, status), matcher->end(group, status)};
  }
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::optional<KVLogLevel> RealTimeLogLines::levelOfLine(std::string_view line) {
  static constexpr std::array<std::pair<const char*, KVLogLevel>, 5> kWords = {{
      {"VERBOSE", KVLogLevelVerbose},
      {"DEBUG", KVLogLevelDebug},
      {"INFO", KVLogLevelInfo},
      {"WARNING", KVLogLevelWarning},
      {"ERROR", KVLogLevelError},
  }};
  for (const auto& [word, level] : kWords) {
    if (line.find(word) != std::string_view::npos) return level;
  }
  return std::nullopt;
}

std::optional<std::string> RealTimeLogLines::tagOfLine(std::string_view line) {
  if (!isKVLogFormattedLine(line)) return std::nullopt;
  auto found = parts(line);
  if (!found || found->groups[3].first < 0) return std::nullopt;
  const auto [start, end] = found->groups[3];
  std::string tag = utf8(found->text.tempSubStringBetween(start, end));
  const size_t close = tag.find(']');
  return close == std::string::npos ? std::nullopt : std::optional(tag.substr(1, close - 1));
}

bool RealTimeLogLines::shouldDisplayLogLine(
    std::string_view line, KVLogLevel minimumLevel,
    const std::optional<std::vector<KVLogTag>>& visibleTags) {
  if (auto level = levelOfLine(line); level && *level < minimumLevel) return false;
  if (!visibleTags) return true;
  const auto tag = tagOfLine(line);
  if (!tag) return false;
  for (KVLogTag each : *visibleTags) {
    if (KVLogUtils::stringForTag(each) == *tag) return true;
  }
  return false;
}

std::string RealTimeLogLines::formattedLine(std::string line, const Format& format) {
  if (format.showTimestamp && format.showLevel && format.showTag && format.showThread) return line;
  auto found = parts(line);
  if (!found) return line;
  // Only a logger line has a level, a thread and a tag to leave out.
  const bool logger = isKVLogFormattedLine(line);
  const bool keep[4] = {format.showTimestamp, format.showLevel || !logger,
                        format.showThread || !logger, format.showTag || !logger};
  // From the back, so earlier offsets stay valid.
  for (int group = 3; group >= 0; --group) {
    const auto [start, end] = found->groups[group];
    if (!keep[group] && start >= 0) found->text.remove(start, end - start);
  }
  return utf8(found->text);
}

bool RealTimeLogLines::isKVLogFormattedLine(std::string_view line) {
  const icu::RegexPattern* pattern = loggerLinePattern();
  if (!pattern) return false;
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(line.data(), line.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  return U_SUCCESS(status) && matcher && matcher->find(status) && U_SUCCESS(status);
}

std::vector<std::string> RealTimeLogLines::matches(const std::vector<std::string>& lines,
                                                   std::string_view keyword, bool caseSensitive) {
  std::vector<std::string> found;
  const std::string needle = caseSensitive ? std::string(keyword) : asciiLowercased(keyword);
  for (const auto& line : lines) {
    const bool hit = caseSensitive ? line.find(needle) != std::string::npos
                                   : asciiLowercased(line).find(needle) != std::string::npos;
    if (hit) found.push_back(line);
  }
  return found;
}

std::vector<size_t> RealTimeLogLines::occurrences(std::string_view text, std::string_view keyword,
                                                  bool caseSensitive) {
  std::vector<size_t> offsets;
  if (keyword.empty()) return offsets;
  const std::string haystack = caseSensitive ? std::string(text) : asciiLowercased(text);
  const std::string needle = caseSensitive ? std::string(keyword) : asciiLowercased(keyword);
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    offsets.push_back(at);
  }
  return offsets;
}

std::string RealTimeLogLines::memoryWord(uint64_t physicalMemory) {
  if (physicalMemory > 1073741824ULL) return "充足";
  if (physicalMemory > 536870912ULL) return "正常";
  return "紧张";
}

std::string RealTimeLogLines::joined(const std::vector<std::string>& lines,
                                     std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

}  // namespace orvane
