/*
 * Turns the header fields of an answer into a MIME type, a text encoding and an expected length.
 * All parsing happens once, in the constructor, so the getters only return stored results.
 * Malformed input raises no error: the member concerned keeps its default.
 */
#include "platform/system/URLResponse.h"

#include <cctype>
#include <charconv>

#include "platform/base/AsciiText.h"

namespace orvane::platform {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

HTTPURLResponse::HTTPURLResponse(platform::URL url, int64_t statusCode, std::string HTTPVersion,
                                 HTTPHeaderFields headerFields)
    : url_(std::move(url)),
      statusCode_(statusCode),
      version_(std::move(HTTPVersion)),
      headers_(std::move(headerFields)) {
  // Reads the member, since the headerFields parameter has already been moved from.
  if (const auto contentType = headers_.value("Content-Type")) {
    std::string_view rest = *contentType;
    const std::size_t semicolon = rest.find(';');
    const std::string_view type = trim(rest.substr(0, semicolon));
    if (!type.empty()) mimeType_ = asciiLowercased(type);
    // Each pass cuts through the next semicolon and looks at one parameter. With "text/plain;
    // format=flowed; charset=X", the first pass skips format and the second stores "x".
    while (semicolon != std::string_view::npos && !rest.empty()) {
      const std::size_t start = rest.find(';');
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start + 1);
      const std::string_view parameter = trim(rest.substr(0, rest.find(';')));
      const std::size_t equals = parameter.find('=');
      if (equals == std::string_view::npos) continue;
      if (asciiLowercased(trim(parameter.substr(0, equals))) != "charset") continue;
      std::string_view value = trim(parameter.substr(equals + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      if (!value.empty()) encoding_ = asciiLowercased(value);
      break;
    }
  }
  if (const auto length = headers_.value("Content-Length")) {
    const std::string_view text = trim(*length);
    int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All three conditions matter: "12abc" parses as 12 but stops early, "-5" parses fully but is
    // negative, and an oversized number sets the error.
    if (error == std::errc() && end == text.data() + text.size() && value >= 0) {
      expectedLength_ = value;
    }
  }
}

}  // namespace orvane::platform
