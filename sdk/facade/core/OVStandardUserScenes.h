#pragma once

#include <optional>
#include <set>
#include <string>

namespace orvane {

// The standard user scenes the game reports, and the name a script or standard name normalises
// to; none for a custom scene.
const std::set<std::string>& OVStandardUserScenes();
std::optional<std::string> OVNormalizedStandardUserScene(const std::optional<std::string>& name);

}  // namespace orvane
