/*
 * Measures text by arithmetic on character counts, without font data. lines() splits at line
 * breaks and, given a usable width, passes each paragraph to wrap(), and size() turns the
 * resulting lines into points. Counts are in code points, while cuts are made at byte offsets from
 * bytesOfCharacters(), so no UTF-8 character is split.
 */
#include "platform/ui/TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace {

// Keeps empty parts: "a\n" gives "a" and "", and empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Greedy wrapping at spaces; a word longer than a line is cut into lines of its own.
void wrap(const std::string& paragraph, size_t perLine, std::vector<std::string>& lines) {
  std::string line;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  bool any = false;
  for (std::string word : split(paragraph, ' ')) {
    // Repeated spaces give empty words, so wrapping reduces them to one.
    if (word.empty()) continue;
    any = true;
    if (!line.empty() &&
        TextMeasure::characterCount(line) + 1 + TextMeasure::characterCount(word) <= perLine) {
      line += " " + word;
      continue;
    }
    if (!line.empty()) flush();
    // With 10 per line, a word of 25 characters gives two full lines, and its last 5 start a line
    // that later words may join. perLine must be at least 1 or this loop never ends.
    while (TextMeasure::characterCount(word) > perLine) {
      const size_t cut = TextMeasure::bytesOfCharacters(word, perLine);
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  // A paragraph without words still takes up one empty line.
  if (!line.empty() || !any) flush();
}

}  // namespace

size_t TextMeasure::characterCount(std::string_view text) {
  size_t count = 0;
  for (unsigned char byte : text) {
    // Continuation bytes have the form 10xxxxxx, so only the first byte of a character counts.
    if ((byte & 0xC0) != 0x80) ++count;
  }
  return count;
}

size_t TextMeasure::bytesOfCharacters(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

std::vector<std::string> TextMeasure::lines(std::string_view text, double pointSize, double width,
                                            bool wrapping, size_t maximumLines) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  const double characterWidth = kCharacterWidth * pointSize;
  const bool limited = wrapping && std::isfinite(width) && width > 0 && characterWidth > 0;
  // The small addition keeps a quotient that rounding left just under a whole number from losing a
  // character.
  const size_t perLine =
      limited ? std::max<size_t>(1, static_cast<size_t>(std::floor(width / characterWidth + 1e-9)))
              : 0;
  for (const auto& paragraph : split(text, '\n')) {
    if (limited) {
      wrap(paragraph, perLine, lines);
    } else {
      lines.push_back(paragraph);
    }
  }
  if (maximumLines > 0 && lines.size() > maximumLines) lines.resize(maximumLines);
  return lines;
}

Size TextMeasure::size(const std::vector<std::string>& lines, double pointSize,
                       double lineSpacing) {
  if (lines.empty()) return {0, 0};
  size_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, characterCount(line));
  const double count = static_cast<double>(lines.size());
  return {static_cast<double>(widest) * kCharacterWidth * pointSize,
          count * kLineHeight * pointSize + (count - 1) * lineSpacing};
}

}  // namespace orvane::platform::ui
