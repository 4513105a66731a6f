#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Appearance.h"

namespace orvane::platform::ui {

// A part of a text, in bytes of its UTF-8 form (NSRange, counted in what the model stores).
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

// What a run of text looks like; an unset member is the text view's own.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  bool operator==(const TextAttributes&) const = default;
};

// A text with attributes over ranges (NSMutableAttributedString): later attributes win over
// earlier ones where they overlap, member by member.
class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string string, TextAttributes attributes = {});

  const std::string& string() const { return string_; }
  size_t length() const { return string_.size(); }

  // Sets these members of the attributes over `range` (clipped to the text).
  void addAttributes(const TextAttributes& attributes, TextRange range);  // addAttributes:range:
  // Replaces every attribute over the whole text.
  void setAttributes(const TextAttributes& attributes);

  // The attributes at byte `index`.
  TextAttributes attributesAtIndex(size_t index) const;
  // The longest runs of equal attributes, in order.
  std::vector<std::pair<TextRange, TextAttributes>> runs() const;
  // The parts whose background is `color`, merged where they touch.
  std::vector<TextRange> rangesWithBackground(const Color& color) const;
  std::string substring(TextRange range) const;

  bool operator==(const AttributedString&) const = default;

 private:
  struct Span {
    TextRange range;
    TextAttributes attributes;
    bool operator==(const Span&) const = default;
  };
  std::string string_;
  std::vector<Span> spans_;  // in the order added
};

}  // namespace orvane::platform::ui
