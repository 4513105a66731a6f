/*
 * Pins the scene table through its two functions: the size and a sample of the set, then every
 * script name's normalised form along with inputs that must give none.
 */
#include "sdk/facade/core/OVStandardUserScenes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

TEST(OVStandardUserScenesTest, TheSetHoldsEveryScriptAndNormalisedName) {
  const auto& scenes = OVStandardUserScenes();
  // Seven pairs with two distinct names each make 14; a duplicated name would lower the count.
  EXPECT_EQ(scenes.size(), 14u);
  for (const char* name : {"USER_LEVEL_START", "SDK_Level_Start", "USER_LEVEL_EXIT",
                           "SDK_Level_Exit", "USER_LEVEL_TIPS", "SDK_Level_Skip"}) {
    EXPECT_TRUE(scenes.count(name)) << name;
  }
  EXPECT_FALSE(scenes.count("user_level_start"));
}

TEST(OVStandardUserScenesTest, Normalisation) {
  // No name and an empty name are separate rows because the function tests for each; the last
  // row's trailing space shows that input is not trimmed.
  const struct {
    std::optional<std::string> name;
    std::optional<std::string> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"USER_LEVEL_START", "SDK_Level_Start"},
      {"USER_LEVEL_WIN", "SDK_Level_Win"},
      {"USER_LEVEL_LOSE", "SDK_Level_Lose"},
      {"USER_LEVEL_TIPS", "SDK_Level_Tips"},
      {"USER_LEVEL_SKIP", "SDK_Level_Skip"},
      {"USER_LEVEL_RETRY", "SDK_Level_Retry"},
      {"USER_LEVEL_EXIT", "SDK_Level_Exit"},
      {"SDK_Level_Retry", "SDK_Level_Retry"},   // a normalised name gives itself
      {"SCENE_INTER_LEVEL_WIN", std::nullopt},  // custom scenes have none
      {"user_level_win", std::nullopt},         // exact case only
      {"USER_LEVEL_WIN ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OVNormalizedStandardUserScene(c.name), c.expected) << c.name.value_or("<none>");
  }
}

}  // namespace
}  // namespace orvane
