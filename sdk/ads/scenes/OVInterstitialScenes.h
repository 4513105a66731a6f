#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The interstitial scene names; each value is its own name.
inline constexpr char SCENE_INTER_LEVEL_WIN[] = "SCENE_INTER_LEVEL_WIN";
inline constexpr char SCENE_INTER_LEVEL_FAIL[] = "SCENE_INTER_LEVEL_FAIL";
inline constexpr char SCENE_INTER_LEVEL_RETRY[] = "SCENE_INTER_LEVEL_RETRY";
inline constexpr char SCENE_INTER_LEVEL_WAIT[] = "SCENE_INTER_LEVEL_WAIT";
inline constexpr char SCENE_INTER_PLAY_TIME[] = "SCENE_INTER_PLAY_TIME";
inline constexpr char SCENE_INTER_ONPLAY[] = "SCENE_INTER_ONPLAY";

// The interstitial scenes the facade names by number; the play-time and on-play scenes have none.
enum class OVInterstitialScene : uint64_t {
  LEVEL_WIN = 0,
  LEVEL_FAIL = 1,
  LEVEL_RETRY = 2,
  LEVEL_WAIT = 3,
};

// The fixed vocabulary of interstitial scenes: all six are interceptable (the pacing rules apply
// to them), the first four of allInterstitialScenes() are the ones the SDK raises by itself.
// Names compare whole and case-sensitively; a name outside the table is not an error anywhere.
// Class operations only; the script reaches them by name.
class OVInterstitialScenes {
 public:
  OVInterstitialScenes() = delete;

  // Retry, play time, on-play, level wait, level win, level fail.
  static std::vector<std::string> allInterstitialScenes();
  static bool isBuiltInScene(const std::optional<std::string>& scene);  // isBuiltInScene:
  static bool isInterceptableScene(
      const std::optional<std::string>& scene);  // isInterceptableScene:
  // Any other name, and none, is LEVEL_WIN.
  static OVInterstitialScene sceneEnumFromString(
      const std::optional<std::string>& scene);  // sceneEnumFromString:
};

}  // namespace orvane
