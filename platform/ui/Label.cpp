#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

namespace {

// Code points, each counted once: the rule measures characters.
size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The byte length of the first `count` characters.
size_t bytesOfCharacters(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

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
    if (word.empty()) continue;
    any = true;
    if (!line.empty() && characterCount(line) + 1 + characterCount(word) <= perLine) {
      line += " " + word;
      continue;
    }
    if (!line.empty()) flush();
    while (characterCount(word) > perLine) {
      const size_t cut = bytesOfCharacters(word, perLine);
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  if (!line.empty() || !any) flush();
}

}  // namespace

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

std::vector<std::string> Label::linesForWidth(double width) const {
  std::vector<std::string> lines;
  if (!text_ || text_->empty()) return lines;
  const double characterWidth = kCharacterWidth * font_.pointSize;
  const bool limited =
      numberOfLines_ != 1 && std::isfinite(width) && width > 0 && characterWidth > 0;
  const size_t perLine =
      limited ? std::max<size_t>(1, static_cast<size_t>(std::floor(width / characterWidth + 1e-9)))
              : 0;
  for (const auto& paragraph : split(*text_, '\n')) {
    if (limited) {
      wrap(paragraph, perLine, lines);
    } else {
      lines.push_back(paragraph);
    }
  }
  if (numberOfLines_ > 0 && lines.size() > static_cast<size_t>(numberOfLines_)) {
    lines.resize(static_cast<size_t>(numberOfLines_));
  }
  return lines;
}

Size Label::sizeThatFits(const Size& size) const {
  const auto lines = linesForWidth(size.width);
  if (lines.empty()) return {0, 0};
  size_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, characterCount(line));
  const double count = static_cast<double>(lines.size());
  return {static_cast<double>(widest) * kCharacterWidth * font_.pointSize,
          count * kLineHeight * font_.pointSize + (count - 1) * lineSpacing_};
}

}  // namespace orvane::platform::ui
