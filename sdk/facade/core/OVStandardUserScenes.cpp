/*
 * Holds one table of scene name pairs that both functions read, so a pair added there reaches the
 * set and the normalisation together. Its declared size has to grow with it.
 */
#include "sdk/facade/core/OVStandardUserScenes.h"

#include <array>
#include <utility>

namespace orvane {

namespace {

// Script name, normalised name.
constexpr std::array<std::pair<const char*, const char*>, 7> kStandardScenes = {{
    {"USER_LEVEL_START", "SDK_Level_Start"},
    {"USER_LEVEL_WIN", "SDK_Level_Win"},
    {"USER_LEVEL_LOSE", "SDK_Level_Lose"},
    {"USER_LEVEL_TIPS", "SDK_Level_Tips"},
    {"USER_LEVEL_SKIP", "SDK_Level_Skip"},
    {"USER_LEVEL_RETRY", "SDK_Level_Retry"},
    {"USER_LEVEL_EXIT", "SDK_Level_Exit"},
}};

}  // namespace

const std::set<std::string>& OVStandardUserScenes() {
  // A function-local constant: built once, never changed, nothing to reset.
  static const std::set<std::string> scenes = [] {
    std::set<std::string> names;
    for (const auto& [script, normalised] : kStandardScenes) {
      // Both spellings go in, so membership accepts a script name and its normalised form alike.
      names.emplace(script);
      names.emplace(normalised);
    }
    return names;
  }();
  return scenes;
}

std::optional<std::string> OVNormalizedStandardUserScene(const std::optional<std::string>& name) {
  if (!name || name->empty()) return std::nullopt;
  for (const auto& [script, normalised] : kStandardScenes) {
    // The comparison is exact: "USER_LEVEL_WIN" and "SDK_Level_Win" both give "SDK_Level_Win",
    // while a different case or a trailing space gives none.
    if (*name == script || *name == normalised) return std::string(normalised);
  }
  return std::nullopt;
}

}  // namespace orvane
