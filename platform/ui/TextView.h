#pragma once

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace orvane::platform::ui {

// A scrolling text (UITextView), plain or attributed, laid out by the model's measuring rule
// (TextMeasure) within its width less the container inset and the line padding on each side.
// The content offset is where the visible part starts; scrolling to a range brings its last
// line into view. Editing is not modelled beyond the flags. Main thread only.
class TextView : public View {
 public:
  static constexpr double kDefaultLineFragmentPadding = 5;
  static constexpr EdgeInsets kDefaultTextContainerInset{8, 0, 8, 0};

  TextView() = default;
  explicit TextView(const Rect& frame) : View(frame) {}

  std::string className() const override { return "UITextView"; }

  std::optional<std::string> text() const override { return text_; }
  // Plain text: the attributes become the view's font and colour again.
  void setText(std::string text);
  // The attributed form of what the view shows: the one set, else the text in the view's font
  // and colour.
  AttributedString attributedText() const;
  void setAttributedText(AttributedString text);  // its string becomes the text
  bool hasAttributedText() const { return attributed_.has_value(); }

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }

  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  const EdgeInsets& textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& inset) { inset_ = inset; }
  double lineFragmentPadding() const { return padding_; }  // textContainer.lineFragmentPadding
  void setLineFragmentPadding(double padding) { padding_ = padding; }

  // The lines the text takes at the current width.
  std::vector<std::string> lines() const;
  // The text's size with the insets.
  Size contentSize() const;
  const Point& contentOffset() const { return contentOffset_; }
  void setContentOffset(const Point& offset);  // kept within the content
  // Scrolls so that the line holding the end of `range` is visible.
  void scrollRangeToVisible(TextRange range);  // scrollRangeToVisible:

 private:
  double lineHeight() const;
  double maximumOffset() const;

  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFontOfSize(12);
  Color textColor_ = Color::black();
  bool editable_ = true;
  bool selectable_ = true;
  bool scrollEnabled_ = true;
  EdgeInsets inset_ = kDefaultTextContainerInset;
  double padding_ = kDefaultLineFragmentPadding;
  Point contentOffset_;
};

}  // namespace orvane::platform::ui
