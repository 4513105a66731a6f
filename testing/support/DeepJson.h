#pragma once

// Deeply nested JSON for the tests of depth limits: built and freed without recursion, so a test
// can hold a tree far deeper than any walk of it could follow.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Json.h"

namespace orvane::test {

// `levels` arrays around `innermost`: "[[[1]]]" for 3.
inline std::string deepArrayText(size_t levels, std::string_view innermost = "1") {
  std::string text(levels, '[');
  text += innermost;
  text.append(levels, ']');
  return text;
}

// The same as a value: `levels` arrays around the number 1.
inline Json deepArray(size_t levels) {
  Json value = 1;
  for (size_t i = 0; i < levels; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

}  // namespace orvane::test
