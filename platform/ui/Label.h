#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextMeasure.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

// A text (UILabel), measured by one fixed rule so layout is exact: each character (code point)
// is 0.6 × the font size wide and each line 1.2 × the font size high, with the paragraph's line
// spacing between lines. A single-line label keeps its text on one line (its first, when the text
// holds line breaks); otherwise the text wraps at spaces within the width (a word longer than a
// line is broken) and keeps at most numberOfLines lines (0: any number). Takes no touches unless
// told. Main thread only.
class Label : public View {
 public:
  static constexpr double kCharacterWidth = TextMeasure::kCharacterWidth;
  static constexpr double kLineHeight = TextMeasure::kLineHeight;

  Label();
  explicit Label(const Rect& frame);

  std::string className() const override { return "UILabel"; }

  std::optional<std::string> text() const override { return text_; }
  void setText(std::optional<std::string> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  // The paragraph style's line spacing, in points.
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing);
  // Shrinking a text that does not fit, recorded (the rule measures at the font's own size).
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);

  // The lines the text takes within `width` (unlimited when not positive or not finite).
  std::vector<std::string> linesForWidth(double width) const;
  // The text's size within `size`'s width.
  Size sizeThatFits(const Size& size) const override;

 private:
  std::optional<std::string> text_;
  Font font_;
  Color textColor_ = Color::black();
  TextAlignment textAlignment_ = TextAlignment::Natural;
  int numberOfLines_ = 1;
  double lineSpacing_ = 0;
  bool adjustsFontSizeToFitWidth_ = false;
  double minimumScaleFactor_ = 0;
};

}  // namespace orvane::platform::ui
