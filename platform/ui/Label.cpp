#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasure.h"

namespace orvane::platform::ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::optional<std::string> text) {
  checkMainThread("setText");
  text_ = std::move(text);
  setNeedsLayout();
  if (auto parent = superview()) parent->setNeedsLayout();
}

void Label::setFont(const Font& font) {
  font_ = font;
  if (auto parent = superview()) parent->setNeedsLayout();
}

void Label::setNumberOfLines(int lines) { numberOfLines_ = std::max(0, lines); }

void Label::setLineSpacing(double spacing) {
  if (std::isfinite(spacing)) lineSpacing_ = std::max(0.0, spacing);
}

void Label::setMinimumScaleFactor(double factor) {
  if (std::isfinite(factor)) minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
}

std::vector<std::string> Label::linesForWidth(double width) const {
  if (!text_) return {};
  return TextMeasure::lines(*text_, font_.pointSize, width, numberOfLines_ != 1,
                            static_cast<size_t>(numberOfLines_));
}

Size Label::sizeThatFits(const Size& size) const {
  return TextMeasure::size(linesForWidth(size.width), font_.pointSize, lineSpacing_);
}

}  // namespace orvane::platform::ui
