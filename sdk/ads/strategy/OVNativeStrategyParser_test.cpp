/*
 * Drives the shared parser through both ways of filling its store: parsing literal objects, and
 * fetching conditions that the test support has stored in the strategy manager. Results are read
 * back through the typed readers, the full copy of the store, and the log. The parse tests settle
 * which entries are kept and how each value is converted, and the fetch tests then need to show
 * only what arrives and what is replaced. Since a parse replaces the store, table rows can run one
 * after another without clearing it.
 */
#include "sdk/ads/strategy/OVNativeStrategyParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

// The same text as the name under which the parser files the conditions of scene 7, so fetched
// settings can be read back with it.
constexpr const char* kScene = "SCENE_NATIVE_SETTLEMENT";

class OVNativeStrategyParserTest : public test::OrvaneTest {
 protected:
  static OVNativeStrategyParser& parser() { return OVNativeStrategyParser::sharedParser(); }

  // Pending work is run first, so that a line written by a queued task is in the log before the
  // search.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // The outcome of one fetch.
  struct Fetched {
    // Counting the calls tells a completion that never ran from one that reported failure, and
    // would also show a second call.
    int calls = 0;
    bool success = false;
    std::optional<Error> error;
  };
  // The lambda writes to a local by reference. That works only because the parser calls the
  // completion before it returns; a later call would write to a variable that no longer exists.
  Fetched fetch() {
    Fetched fetched;
    parser().fetchAndParseNativeStrategyWithCompletion(
        [&](bool success, const std::optional<Error>& error) {
          ++fetched.calls;
          fetched.success = success;
          fetched.error = error;
        });
    return fetched;
  }
};

// Nothing is parsed first, so this also shows that the readers give their defaults when the scene
// itself is missing.
TEST_F(OVNativeStrategyParserTest, TheStoreStartsEmptyAndEverySceneReadsDisabled) {
  EXPECT_EQ(parser().getAllNativeStrategies(), Json::object());
  EXPECT_FALSE(parser().isNativeEnabledForScene(kScene));
  EXPECT_EQ(parser().getNativePositionForScene(kScene), "bottom");
}

TEST_F(OVNativeStrategyParserTest, ValiditySettings) {
  struct Case {
    const char* label;
    Json settings;
    bool kept;
  };
  // One wrong member is enough to drop the whole scene, even when the rest is valid. "enabled" may
  // hold anything, but has to be there: the row without it is dropped although its other members
  // are fine. An empty position is kept, and its reader replaces it with the default.
  const std::vector<Case> cases = {
      {"enabled only", {{"enabled", true}}, true},
      {"enabled of any kind", {{"enabled", "whatever"}}, true},
      {"enabled null", {{"enabled", nullptr}}, true},
      {"everything valid",
       {{"enabled", 1},
        {"position", "top"},
        {"wait_time", 3},
        {"max_show_count", 2},
        {"cooldown_time", 30},
        {"priority", 5}},
       true},
      {"empty position", {{"enabled", 1}, {"position", ""}}, true},
      {"no enabled",
       {{"position", "top"}, {"wait_time", 3}, {"max_show_count", 2}, {"priority", 1}},
       false},
      {"text wait time", {{"enabled", true}, {"wait_time", "3"}}, false},
      {"text show count", {{"enabled", true}, {"max_show_count", "2"}}, false},
      {"text cooldown", {{"enabled", true}, {"cooldown_time", "30"}}, false},
      {"text priority", {{"enabled", true}, {"priority", "1"}}, false},
      {"null wait time", {{"enabled", true}, {"wait_time", nullptr}}, false},
      {"position a number", {{"enabled", true}, {"position", 2}}, false},
      {"position null", {{"enabled", true}, {"position", nullptr}}, false},
      {"not an object", Json::array({{"enabled", true}}), false},
      {"text", "enabled", false},
  };
  for (const Case& c : cases) {
    // Without this, the warning from an earlier rejected row would still be found when a later
    // valid row checks that there is none.
    env.log().clear();
    // The parse reports success even if it drops the only scene, because its result speaks for the
    // outer object and not for the entries.
    ASSERT_TRUE(parser().parseNativeStrategy({{"S", c.settings}})) << c.label;
    const Json stored = parser().getAllNativeStrategies();
    EXPECT_EQ(stored.contains("S"), c.kept) << c.label;
    if (c.kept) {
      EXPECT_EQ(stored.at("S"), c.settings) << c.label;
    }
    // The warning must appear exactly when the scene is dropped, so both a silent drop and a
    // needless warning fail.
    EXPECT_EQ(logged("场景 S 的原生广告配置无效，跳过"), !c.kept) << c.label;
  }
}

TEST_F(OVNativeStrategyParserTest, OnlyAnObjectParsesAndTheStoreIsKeptOtherwise) {
  ASSERT_TRUE(parser().parseNativeStrategy({{kScene, {{"enabled", 1}}}}));
  // The scene parsed above must still read as enabled after each refusal, which shows that the old
  // store was not cleared on the way.
  for (const Json& bad : {Json(nullptr), Json("x"), Json::array(), Json(3)}) {
    EXPECT_FALSE(parser().parseNativeStrategy(bad)) << bad.dump();
    EXPECT_TRUE(parser().isNativeEnabledForScene(kScene)) << bad.dump();
  }
  // An empty object is a valid, empty strategy set.
  EXPECT_TRUE(parser().parseNativeStrategy(Json::object()));
  // Unlike the refused values, the empty object does replace the store, so the scene from the
  // start is gone.
  EXPECT_EQ(parser().getAllNativeStrategies(), Json::object());
}

TEST_F(OVNativeStrategyParserTest, EachReaderAndItsDefault) {
  ASSERT_TRUE(parser().parseNativeStrategy({{"FULL",
                                             {{"enabled", 1},
                                              {"position", "top"},
                                              {"wait_time", 3},
                                              {"max_show_count", 4},
                                              {"cooldown_time", 30},
                                              {"priority", 7}}},
                                            {"BARE", {{"enabled", 0}}},
                                            {"EMPTY_POSITION", {{"enabled", 1}, {"position", ""}}},
                                            {"FRACTIONS",
                                             {{"enabled", 0.5},
                                              {"wait_time", 2.9},
                                              {"max_show_count", true},
                                              {"cooldown_time", -1},
                                              {"priority", 0}}}}));
  struct Case {
    std::optional<std::string> scene;
    bool enabled;
    std::string position;
    int64_t wait, maxShows, cooldown, priority;
  };
  // FRACTIONS covers the conversions: 0.5 is not zero and so enabled, 2.9 is cut to 2, and true
  // counts as 1. Its cooldown of -1 and priority of 0 come back unchanged, so a default does not
  // override a stored value. BARE and UNKNOWN read alike, one because its members are missing and
  // the other because the scene is.
  const std::vector<Case> cases = {
      {"FULL", true, "top", 3, 4, 30, 7},
      {"BARE", false, "bottom", 0, 1, 0, 1},
      {"EMPTY_POSITION", true, "bottom", 0, 1, 0, 1},
      {"FRACTIONS", true, "bottom", 2, 1, -1, 0},
      {"UNKNOWN", false, "bottom", 0, 1, 0, 1},
      {"", false, "bottom", 0, 1, 0, 1},
      {std::nullopt, false, "bottom", 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string label = c.scene.value_or("(none)");
    EXPECT_EQ(parser().isNativeEnabledForScene(c.scene), c.enabled) << label;
    EXPECT_EQ(parser().getNativePositionForScene(c.scene), c.position) << label;
    EXPECT_EQ(parser().getNativeWaitTimeForScene(c.scene), c.wait) << label;
    EXPECT_EQ(parser().getNativeMaxShowCountForScene(c.scene), c.maxShows) << label;
    EXPECT_EQ(parser().getNativeCooldownTimeForScene(c.scene), c.cooldown) << label;
    EXPECT_EQ(parser().getNativePriorityForScene(c.scene), c.priority) << label;
  }
}

TEST_F(OVNativeStrategyParserTest, EnabledByKind) {
  struct Case {
    Json value;
    bool enabled;
  };
  // Each of these values passes the parse, which looks only for the key, so the decision falls to
  // the reader. Texts go by their meaning, so "0" and "no" are off although neither is empty; null
  // and an object are off as well.
  for (const Case& c : std::vector<Case>{{true, true},
                                         {false, false},
                                         {1, true},
                                         {0, false},
                                         {"yes", true},
                                         {"true", true},
                                         {"1", true},
                                         {"0", false},
                                         {"no", false},
                                         {"", false},
                                         {nullptr, false},
                                         {Json::object(), false}}) {
    ASSERT_TRUE(parser().parseNativeStrategy({{kScene, {{"enabled", c.value}}}}));
    EXPECT_EQ(parser().isNativeEnabledForScene(kScene), c.enabled) << c.value.dump();
  }
}

TEST_F(OVNativeStrategyParserTest, ASecondParseReplacesTheWholeStore) {
  ASSERT_TRUE(parser().parseNativeStrategy(
      {{"A", {{"enabled", 1}, {"wait_time", 5}}}, {"B", {{"enabled", 1}}}}));
  ASSERT_TRUE(parser().parseNativeStrategy({{"A", {{"enabled", 1}}}, {"C", {{"enabled", 0}}}}));
  EXPECT_EQ(parser().getAllNativeStrategies(),
            (Json{{"A", {{"enabled", 1}}}, {"C", {{"enabled", 0}}}}));
  // The first parse gave A a wait time of 5. Reading 0 now shows that the entry was replaced and
  // not merged with the old one.
  EXPECT_EQ(parser().getNativeWaitTimeForScene("A"), 0);
  EXPECT_FALSE(parser().isNativeEnabledForScene("B"));
}

TEST_F(OVNativeStrategyParserTest, TheStoreIsHandedOutAsACopyAndCanBeCleared) {
  ASSERT_TRUE(parser().parseNativeStrategy({{kScene, {{"enabled", 1}}}}));
  Json copy = parser().getAllNativeStrategies();
  // Both kinds of change are tried, editing an existing scene and adding a new one; neither may
  // reach the parser's store.
  copy[kScene]["enabled"] = 0;
  copy["OTHER"] = {{"enabled", 1}};
  EXPECT_TRUE(parser().isNativeEnabledForScene(kScene));
  EXPECT_EQ(parser().getAllNativeStrategies(), (Json{{kScene, {{"enabled", 1}}}}));

  parser().clearAllStrategies();
  EXPECT_EQ(parser().getAllNativeStrategies(), Json::object());
  EXPECT_FALSE(parser().isNativeEnabledForScene(kScene));
}

TEST_F(OVNativeStrategyParserTest, TheFetchTakesTheStoredSettlementConditions) {
  test::storeStrategies(
      {test::enabledSceneJson(kScene, {{"enabled", 1}, {"position", "top"}, {"wait_time", 2}}),
       // 15 has no name in the manager's table, so this scene is never found by number.
       test::enabledSceneJson("SCENE_NATIVE_SETTLEMENT2", {{"enabled", 1}})});
  // The store is empty before this fetch, so what is found afterwards came from the manager.
  const Fetched fetched = fetch();
  EXPECT_EQ(fetched.calls, 1) << "before the call returns";
  EXPECT_TRUE(fetched.success);
  EXPECT_FALSE(fetched.error);
  EXPECT_EQ(parser().getAllNativeStrategies(),
            (Json{{kScene, {{"enabled", 1}, {"position", "top"}, {"wait_time", 2}}}}));
  EXPECT_TRUE(parser().isNativeEnabledForScene(kScene));
  EXPECT_EQ(parser().getNativePositionForScene(kScene), "top");
  EXPECT_EQ(parser().getNativeWaitTimeForScene(kScene), 2);
  EXPECT_FALSE(parser().isNativeEnabledForScene("SCENE_NATIVE_SETTLEMENT2"));
}

TEST_F(OVNativeStrategyParserTest, AFetchReplacesTheStoreWithWhatTheManagerHolds) {
  ASSERT_TRUE(parser().parseNativeStrategy({{kScene, {{"enabled", 1}}}, {"X", {{"enabled", 1}}}}));
  struct Case {
    const char* label;
    Json scenes;
  };
  // None of the rows yields usable settings, yet each fetch counts as a success. In the second the
  // strategy itself is disabled, so the "enabled" inside its conditions does not help; in the
  // third the conditions lack "enabled" and the parse drops them.
  for (const Case& c : std::vector<Case>{
           {"no settlement scene", Json::array()},
           {"a disabled strategy",
            Json::array(
                {test::sceneJson(kScene, {test::strategyJson("n", 0, 10, {{"enabled", 1}})})})},
           {"invalid settings", Json::array({test::enabledSceneJson(kScene, {{"wait_time", 3}})})},
       }) {
    // Filled again for each row, since the fetch of the row before has emptied the store and an
    // empty result would then prove nothing.
    ASSERT_TRUE(parser().parseNativeStrategy({{kScene, {{"enabled", 1}}}})) << c.label;
    test::storeStrategies(c.scenes);
    const Fetched fetched = fetch();
    EXPECT_TRUE(fetched.success) << c.label;
    EXPECT_EQ(parser().getAllNativeStrategies(), Json::object()) << c.label;
  }
}

TEST_F(OVNativeStrategyParserTest, WithoutACompletionNothingIsDone) {
  // A valid scene is ready in the manager, so a fetch that went ahead would fill the store;
  // finding it empty shows that the call stopped early.
  test::storeStrategies({test::enabledSceneJson(kScene, {{"enabled", 1}})});
  parser().fetchAndParseNativeStrategyWithCompletion(nullptr);
  EXPECT_EQ(parser().getAllNativeStrategies(), Json::object());
  EXPECT_TRUE(logged("[OVNativeStrategyParser] 完成回调为空"));
}

}  // namespace
}  // namespace orvane
