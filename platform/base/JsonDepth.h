#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// JSON from outside (server answers, stored files, bundled documents, script values) is nested at
// most this many arrays and objects deep. Parsing is iterative, but copying, comparing and writing
// a value recurse once per level, so a deeper tree is refused where it comes in and every later
// walk stays within the call stack.
inline constexpr size_t kMaxJsonDepth = 512;

// Whether JSON text opens more than `limit` arrays or objects at once (strings skipped; the text
// need not be valid). One pass over the bytes, cheap enough to run before every parse.
bool jsonTextNestsDeeperThan(std::string_view text, size_t limit = kMaxJsonDepth);

// Whether a value holds arrays or objects more than `limit` deep (the value itself is the first
// level). Walked with a stack of its own, so any value may be asked.
bool jsonNestsDeeperThan(const Json& value, size_t limit = kMaxJsonDepth);

// Parses text from outside without exceptions: the value, or a discarded Json when the text is not
// JSON or nests deeper than kMaxJsonDepth; `tooDeep`, when given, tells the second case.
Json parseOutsideJson(std::string_view text, bool* tooDeep = nullptr);

}  // namespace orvane
