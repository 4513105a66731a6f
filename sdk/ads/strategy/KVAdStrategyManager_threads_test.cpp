/*
 * Races a reader thread against a main thread that keeps replacing the stored strategies, to check
 * that each returned value comes from one whole answer. The two answers pair their values ("IS"
 * with 1, "MAX" with 2), so a mixture shows up. The reader only counts oddities in atomics, and
 * the main thread asserts on the totals after joining it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

// Two answers that differ in every value a reader looks at; a reader must see one or the other.
Json answerScenes(const std::string& tag, int64_t level) {
  return Json::array(
      {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", level}, {"tag", tag}}),
       test::enabledSceneJson("SCENE_BANNER_SHOP", {{"cur_level", level}, {"tag", tag}}),
       test::enabledSceneJson("SCENE_SDK_CONFIG",
                              {{"sdk_config_sdk_type", tag}, {"sdk_config_new_user_day", level}})});
}

class KVAdStrategyManagerThreadsTest : public test::OrvaneTest {};

TEST_F(KVAdStrategyManagerThreadsTest, ABackgroundReaderRacesMainThreadUpdates) {
  auto& manager = KVAdStrategyManager::sharedManager();
  // The store must be filled before the reader starts, because the reader counts an absent
  // condition or config as inconsistent.
  test::storeStrategies(answerScenes("IS", 1));

  std::atomic<bool> stop{false};
  std::atomic<int> inconsistent{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const auto conditions = manager.getConditionForScene(9);
      if (!conditions) {
        ++inconsistent;
      } else {
        const Json& tag = (*conditions)["tag"];
        const Json& level = (*conditions)["cur_level"];
        // Both values come from one returned object, so "MAX" with 1 would be a torn update.
        // Separate calls in a pass may see different answers and are not compared.
        if (!((tag == "IS" && level == 1) || (tag == "MAX" && level == 2))) ++inconsistent;
      }
      const auto byName = manager.getEnabledStrategyConditionsForSceneName("SCENE_BANNER_SHOP");
      if (!byName || !byName->contains("tag")) ++inconsistent;
      const auto config = manager.currentSDKStartupConfig();
      if (!config || !config->sdk_config_sdk_type ||
          (*config->sdk_config_sdk_type != "IS" && *config->sdk_config_sdk_type != "MAX")) {
        ++inconsistent;
      }
      if (!manager.isAdEnabledForScene(9)) ++inconsistent;
      manager.shouldShowAdForScene(9, 0, 0);
      manager.shouldShowAdForSceneName("SCENE_BANNER_SHOP", 0, 0);
      if (manager.sceneStrategies().size() != 3) ++inconsistent;
      ++reads;
    }
  });

  // Main keeps replacing the store, and records shows, until the reader has read enough.
  for (int round = 0; round < 400 || reads.load() < 200; ++round) {
    test::storeStrategies(round % 2 == 0 ? answerScenes("MAX", 2) : answerScenes("IS", 1));
    manager.updateAdShowRecord(9);
    // The loop goes on until it has done 400 rounds and seen 200 reads; this cap ends it when the
    // reader makes too little progress.
    if (round > 100000) break;
  }
  // Must come before the join, which would otherwise wait for a loop that does not end.
  stop = true;
  reader.join();
  EXPECT_EQ(inconsistent.load(), 0);
  EXPECT_GE(reads.load(), 200);
}

}  // namespace
}  // namespace orvane
