#include "platform/ui/AttributedString.h"

#include <algorithm>
#include <utility>

namespace orvane::platform::ui {

namespace {

void overlay(TextAttributes& into, const TextAttributes& from) {
  if (from.font) into.font = from.font;
  if (from.foregroundColor) into.foregroundColor = from.foregroundColor;
  if (from.backgroundColor) into.backgroundColor = from.backgroundColor;
}

}  // namespace

AttributedString::AttributedString(std::string string, TextAttributes attributes)
    : string_(std::move(string)) {
  if (!string_.empty()) spans_.push_back({{0, string_.size()}, std::move(attributes)});
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  const size_t start = std::min(range.location, string_.size());
  const size_t end = std::min(range.end(), string_.size());
  if (end <= start) return;
  spans_.push_back({{start, end - start}, attributes});
}

void AttributedString::setAttributes(const TextAttributes& attributes) {
  spans_.clear();
  if (!string_.empty()) spans_.push_back({{0, string_.size()}, attributes});
}

TextAttributes AttributedString::attributesAtIndex(size_t index) const {
  TextAttributes attributes;
  for (const auto& span : spans_) {
    if (index >= span.range.location && index < span.range.end()) {
      overlay(attributes, span.attributes);
    }
  }
  return attributes;
}

std::vector<std::pair<TextRange, TextAttributes>> AttributedString::runs() const {
  // Runs change only where a span starts or ends.
  std::vector<size_t> cuts{0, string_.size()};
  for (const auto& span : spans_) {
    cuts.push_back(span.range.location);
    cuts.push_back(span.range.end());
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::pair<TextRange, TextAttributes>> runs;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const TextRange piece{cuts[i], cuts[i + 1] - cuts[i]};
    const TextAttributes attributes = attributesAtIndex(piece.location);
    if (!runs.empty() && runs.back().second == attributes) {
      runs.back().first.length += piece.length;
    } else {
      runs.emplace_back(piece, attributes);
    }
  }
  return runs;
}

std::vector<TextRange> AttributedString::rangesWithBackground(const Color& color) const {
  std::vector<TextRange> ranges;
  for (const auto& [range, attributes] : runs()) {
    if (attributes.backgroundColor != color) continue;
    if (!ranges.empty() && ranges.back().end() == range.location) {
      ranges.back().length += range.length;
    } else {
      ranges.push_back(range);
    }
  }
  return ranges;
}

std::string AttributedString::substring(TextRange range) const {
  const size_t start = std::min(range.location, string_.size());
  return string_.substr(start, std::min(range.length, string_.size() - start));
}

}  // namespace orvane::platform::ui
