/*
 * Text helpers without state that return new strings, so the results do not depend on the lifetime
 * of the viewed text.
 */
#include "sdk/ads/policy/OVCommercialText.h"

namespace orvane::commercial_text {

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  // Text made up only of white space has no first character to keep and gives an empty string.
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    // Adding the part before this test keeps the last one: "1;2" gives two parts, "1;" gives "1"
    // and "", and empty text gives one empty part.
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace orvane::commercial_text
