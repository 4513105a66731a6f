#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

// The UI model's one measuring rule for text: each character (code point) is 0.6 × the font size
// wide and each line 1.2 × the font size high. Text wraps at spaces within a width (a word longer
// than a line is broken); a line break always starts a new line.
struct TextMeasure {
  static constexpr double kCharacterWidth = 0.6;  // × the font size
  static constexpr double kLineHeight = 1.2;      // × the font size

  // Code points.
  static size_t characterCount(std::string_view text);
  // The byte length of the first `count` characters.
  static size_t bytesOfCharacters(std::string_view text, size_t count);

  // The lines of `text` within `width` at `pointSize`: wrapped when `wrap` and the width is a
  // positive finite number, else one line per paragraph; at most `maximumLines` (0: any number).
  static std::vector<std::string> lines(std::string_view text, double pointSize, double width,
                                        bool wrap, size_t maximumLines = 0);
  // The size of these lines at `pointSize`, with `lineSpacing` between them.
  static Size size(const std::vector<std::string>& lines, double pointSize, double lineSpacing = 0);
};

}  // namespace orvane::platform::ui
