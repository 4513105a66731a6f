#include "platform/ui/TextView.h"

#include <algorithm>
#include <utility>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasure.h"

namespace orvane::platform::ui {

void TextView::setText(std::string text) {
  checkMainThread("setText");
  text_ = std::move(text);
  attributed_.reset();
  setContentOffset(contentOffset_);
}

AttributedString TextView::attributedText() const {
  if (attributed_) return *attributed_;
  return AttributedString(text_, {font_, textColor_, std::nullopt});
}

void TextView::setAttributedText(AttributedString text) {
  checkMainThread("setAttributedText");
  text_ = text.string();
  attributed_ = std::move(text);
  setContentOffset(contentOffset_);
}

void TextView::setFont(const Font& font) {
  font_ = font;
  setContentOffset(contentOffset_);
}

double TextView::lineHeight() const { return TextMeasure::kLineHeight * font_.pointSize; }

std::vector<std::string> TextView::lines() const {
  const double width = frame().width() - inset_.left - inset_.right - 2 * padding_;
  return TextMeasure::lines(text_, font_.pointSize, std::max(width, 1.0), true);
}

Size TextView::contentSize() const {
  const Size text = TextMeasure::size(lines(), font_.pointSize);
  return {frame().width(), text.height + inset_.top + inset_.bottom};
}

double TextView::maximumOffset() const {
  return std::max(0.0, contentSize().height - frame().height());
}

void TextView::setContentOffset(const Point& offset) {
  contentOffset_ = {0, std::clamp(offset.y, 0.0, maximumOffset())};
}

void TextView::scrollRangeToVisible(TextRange range) {
  checkMainThread("scrollRangeToVisible");
  if (!scrollEnabled_) return;
  // The line that holds the range's last byte, counted over the wrapped lines.
  const size_t target = range.length > 0 ? range.end() - 1 : range.location;
  size_t consumed = 0;
  size_t lineIndex = 0;
  const auto all = lines();
  for (size_t i = 0; i < all.size(); ++i) {
    consumed += all[i].size();
    // A line ends at a break or a wrapping space, each one byte of the text.
    if (target < consumed || i + 1 == all.size()) {
      lineIndex = i;
      break;
    }
    ++consumed;
  }
  const double lineTop = inset_.top + static_cast<double>(lineIndex) * lineHeight();
  const double lineBottom = lineTop + lineHeight() + inset_.bottom;
  if (lineTop < contentOffset_.y) {
    setContentOffset({0, lineTop - inset_.top});
  } else if (lineBottom > contentOffset_.y + frame().height()) {
    setContentOffset({0, lineBottom - frame().height()});
  }
}

}  // namespace orvane::platform::ui
