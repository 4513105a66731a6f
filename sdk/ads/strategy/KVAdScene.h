#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The scene numbers of the strategy layer. Twelve names have a number of their own; every other
// name is 1. Show records are stored under the number.
using KVAdScene = int64_t;

inline constexpr KVAdScene KVAdSceneDefault = 1;     // every name outside the table
inline constexpr KVAdScene KVAdSceneSDKConfig = 16;  // "SCENE_SDK_CONFIG": the start-up switches

// The table's number of a name; 1 for any other name and for none.
KVAdScene KVAdSceneFromName(const std::optional<std::string>& name);
// The table's name of a number; "" for a number without one (1 to 6, 15 and any other).
std::string KVAdSceneName(KVAdScene scene);
// The description of a number; "" for one without.
std::string KVAdSceneDescription(KVAdScene scene);

}  // namespace orvane
