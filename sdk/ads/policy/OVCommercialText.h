#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::commercial_text {

// White space trimmed from both ends (ASCII spaces, tabs and line breaks).
std::string trimmed(std::string_view text);
// The parts between separators, empty ones included.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace orvane::commercial_text
