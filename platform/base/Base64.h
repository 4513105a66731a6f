#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Standard base64 (RFC 4648, section 4) with padding, no line breaks.
std::string base64Encode(std::string_view bytes);

// The bytes, or nullopt for text that is not canonical padded base64: a length that is not a
// multiple of four, a character outside the alphabet (whitespace included), padding anywhere
// but at the end, or non-zero bits left over before the padding.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace orvane
