/*
 * Measures how deep JSON is nested, as raw text or as a built value, and refuses text that is too
 * deep before the parser sees it. The text needs only a counter and the value a list of pending
 * nodes, so neither check recurses.
 */
#include "platform/base/JsonDepth.h"

#include <utility>
#include <vector>

namespace orvane {

bool jsonTextNestsDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped whatever it is, so \" does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

bool jsonNestsDeeperThan(const Json& value, size_t limit) {
  std::vector<std::pair<const Json*, size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [current, level] = pending.back();
    pending.pop_back();
    // Scalars add no level: [1] is one deep although its member is queued at level 2.
    if (!current->is_structured()) continue;
    if (level > limit) return true;
    for (const Json& member : *current) pending.emplace_back(&member, level + 1);
  }
  return false;
}

Json parseOutsideJson(std::string_view text, bool* tooDeep) {
  const bool deep = jsonTextNestsDeeperThan(text);
  if (tooDeep) *tooDeep = deep;
  if (deep) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace orvane
