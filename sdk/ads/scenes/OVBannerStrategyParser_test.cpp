/*
 * Tests the banner parser through its shared instance, with a controllable clock and a readable
 * log. Tests either hand conditions straight to parseBannerStrategy or store them in the strategy
 * manager to exercise the fetch and the lazy lookup. Decisions are checked by their result and,
 * where several rules could refuse, by the log line naming the rule. Several tests expect an empty
 * table or a zero count at the start, so they depend on the parser being fresh for each test.
 */
#include "sdk/ads/scenes/OVBannerStrategyParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Deliberately not one of the two scenes the fetch loads, so it can show both that the fetch
// leaves it out and that a lookup brings it in.
constexpr const char* kScene = "SCENE_BANNER_LEVEL_WIN";

class OVBannerStrategyParserTest : public test::OrvaneTest {
 protected:
  static OVBannerStrategyParser& parser() { return OVBannerStrategyParser::sharedParser(); }

  // Runs pending work before searching, so that messages still on their way are seen. The log
  // accumulates within a test; a check that a message is absent, or was produced again, has to
  // take earlier calls into account.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // Each call replaces the whole table but leaves show times and counts alone. The ASSERT inside
  // ends only this helper, not the calling test.
  void configure(const Json& config) {
    ASSERT_TRUE(parser().parseBannerStrategy({{kScene, config}}));
  }

  // The default lastShow of 0 makes the parser use its own record.
  bool canShow(int64_t level, double lastShow = 0) {
    return parser().canShowBannerScene(kScene, level, lastShow);
  }
};

TEST_F(OVBannerStrategyParserTest, BooleanReadings) {
  struct Case {
    Json value;
    bool expected;
  };
  // Numeric strings are read as numbers, so "-3" is true and "0" is false, while text such as
  // "abc" is false. Any non-zero number counts, even 0.5; null, arrays and objects are false, even
  // an array holding 1.
  const std::vector<Case> cases = {{"YES", true},
                                   {"true", true},
                                   {"True", true},
                                   {"1", true},
                                   {"-3", true},
                                   {"no", false},
                                   {"0", false},
                                   {"abc", false},
                                   {"", false},
                                   {2, true},
                                   {0, false},
                                   {0.5, true},
                                   {true, true},
                                   {false, false},
                                   {nullptr, false},
                                   {Json::array({1}), false},
                                   {Json::object(), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ov_banner_boolValue(&c.value), c.expected) << c.value.dump();
  }
  // A null pointer and a missing key both read as false, so callers need no check of their own.
  EXPECT_FALSE(ov_banner_boolValue(nullptr));
  EXPECT_TRUE(ov_banner_boolValue(Json{{"k", "yes"}}, "k"));
  EXPECT_FALSE(ov_banner_boolValue(Json{{"k", "yes"}}, "other"));
}

TEST_F(OVBannerStrategyParserTest, ParseStoresDictionariesAndKeepsTheTableOnBadInput) {
  // Three entries, two stored: the string under B is skipped without failing the parse, and the
  // unknown key in C is logged but kept.
  ASSERT_TRUE(parser().parseBannerStrategy(
      {{"A", {{"cur_level", 2}}}, {"B", "not a dictionary"}, {"C", {{"custom", 1}}}}));
  EXPECT_EQ(parser().bannerStrategies(), (Json{{"A", {{"cur_level", 2}}}, {"C", {{"custom", 1}}}}));
  EXPECT_TRUE(logged("⚠️ 未知Banner配置字段: custom - 场景: C"));
  EXPECT_TRUE(logged("✅ Banner策略解析完成，共解析 2 个场景"));
  EXPECT_TRUE(logged("💾 保存Banner策略缓存数据"));

  for (const Json& bad : {Json(nullptr), Json("x"), Json::array(), Json(3)}) {
    // Without clearing, the message from the previous bad value would satisfy the check for this
    // one.
    env.log().clear();
    EXPECT_FALSE(parser().parseBannerStrategy(bad)) << bad.dump();
    EXPECT_TRUE(logged("❌ Banner策略数据无效")) << bad.dump();
    EXPECT_TRUE(parser().bannerStrategies().contains("A")) << bad.dump();
  }
  // A new parse replaces the table, also with nothing.
  EXPECT_TRUE(parser().parseBannerStrategy(Json::object()));
  EXPECT_EQ(parser().bannerStrategies(), Json::object());
}

TEST_F(OVBannerStrategyParserTest, ValidationAcceptsAnyDictionaryAndReportsUnknownKeys) {
  EXPECT_TRUE(parser().validateBannerConfig(Json::object(), "S"));
  EXPECT_TRUE(parser().validateBannerConfig({{"cur_level", 1},
                                             {"ad_wait_time", 1},
                                             {"ad_daily_limit", 1},
                                             {"ad_impression_pos", "top"},
                                             {"ad_banner_short_show", 1},
                                             {"ad_mob_first", 0}},
                                            "S"));
  // Has to come before the call with the unknown key, since that call writes the very message that
  // must be absent here.
  EXPECT_FALSE(logged("未知Banner配置字段"));
  EXPECT_TRUE(parser().validateBannerConfig({{"mystery", 1}}, "S"));
  EXPECT_TRUE(logged("⚠️ 未知Banner配置字段: mystery - 场景: S"));
  EXPECT_FALSE(parser().validateBannerConfig(Json::array(), "S"));
  EXPECT_FALSE(parser().validateBannerConfig("x", "S"));
}

TEST_F(OVBannerStrategyParserTest, FetchTakesTheTwoStartScenes) {
  // All three scenes are enabled in the manager, so a table of size 2 shows that the fetch picks
  // its scenes by name.
  test::storeStrategies({test::enabledSceneJson("SCENE_BANNER_INIT", {{"cur_level", 3}}),
                         test::enabledSceneJson("SCENE_BANNER_LEVEL_ENTER", {{"ad_wait_time", 5}}),
                         test::enabledSceneJson(kScene, {{"cur_level", 9}})});
  int calls = 0;
  bool success = false;
  std::optional<Error> error;
  parser().fetchAndParseBannerStrategyWithCompletion([&](bool ok, const std::optional<Error>& e) {
    ++calls;
    success = ok;
    error = e;
  });
  // Checked directly after the call with no queue run in between, which pins down that the
  // completion is called synchronously and once.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(success);
  EXPECT_FALSE(error);
  const Json& table = parser().bannerStrategies();
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(ov_banner_integerValue(table.at("SCENE_BANNER_INIT"), "cur_level"), 3);
  EXPECT_EQ(ov_banner_integerValue(table.at("SCENE_BANNER_LEVEL_ENTER"), "ad_wait_time"), 5);
  EXPECT_TRUE(logged("✅ 获取SCENE_BANNER_INIT策略成功"));
  EXPECT_TRUE(logged("✅ 获取SCENE_BANNER_LEVEL_ENTER策略成功"));
  EXPECT_TRUE(logged("✅ Banner策略获取和解析成功"));
}

// The stored strategy would fill the table if the fetch went on, so the empty table proves that it
// stopped at the missing completion.
TEST_F(OVBannerStrategyParserTest, FetchWithoutCompletionDoesNothing) {
  test::storeStrategies({test::enabledSceneJson("SCENE_BANNER_INIT", {{"cur_level", 3}})});
  parser().fetchAndParseBannerStrategyWithCompletion(nullptr);
  EXPECT_TRUE(logged("❌ fetchAndParseBannerStrategyWithCompletion: completion回调为空"));
  EXPECT_EQ(parser().bannerStrategies(), Json::object());
}

TEST_F(OVBannerStrategyParserTest, LookupFillsTheTableLazilyFromTheStrategyManager) {
  EXPECT_FALSE(parser().getBannerConfigForScene(std::nullopt));
  EXPECT_FALSE(parser().getBannerConfigForScene(""));
  EXPECT_TRUE(logged("❌ 获取Banner配置失败: 场景名称为空"));

  // This miss comes before any strategy is stored. The lookup below then succeeds, which shows
  // that misses are not cached.
  EXPECT_FALSE(parser().getBannerConfigForScene(kScene));
  EXPECT_TRUE(logged("⚠️ 未找到Banner配置 - 场景: SCENE_BANNER_LEVEL_WIN"));

  test::storeStrategies({test::enabledSceneJson(kScene, {{"cur_level", 4}})});
  const std::optional<Json> config = parser().getBannerConfigForScene(kScene);
  ASSERT_TRUE(config);
  EXPECT_EQ(ov_banner_integerValue(*config, "cur_level"), 4);
  EXPECT_TRUE(parser().bannerStrategies().contains(kScene));
  EXPECT_TRUE(logged("📋 获取Banner配置成功 - 场景: SCENE_BANNER_LEVEL_WIN"));

  // Once in the table, later strategy changes no longer reach the scene.
  test::storeStrategies({test::enabledSceneJson(kScene, {{"cur_level", 8}})});
  EXPECT_EQ(ov_banner_integerValue(*parser().getBannerConfigForScene(kScene), "cur_level"), 4);
}

TEST_F(OVBannerStrategyParserTest, ReadersAndTheirDefaults) {
  // FULL sets every field, with the wait time as a string. EDGES holds the smallest wait that
  // counts, 1, next to a limit of 0 and an empty position. BELOW has values that mean no rule, and
  // BARE is a config without fields.
  ASSERT_TRUE(
      parser().parseBannerStrategy({{"FULL",
                                     {{"ad_wait_time", "30"},
                                      {"ad_daily_limit", 2},
                                      {"ad_impression_pos", "bottom_top"},
                                      {"ad_banner_short_show", "YES"},
                                      {"ad_mob_first", 1}}},
                                    {"EDGES",
                                     {{"ad_wait_time", 1},
                                      {"ad_daily_limit", 0},
                                      {"ad_impression_pos", ""},
                                      {"ad_banner_short_show", "no"}}},
                                    {"BELOW", {{"ad_wait_time", 0}, {"ad_daily_limit", ""}}},
                                    {"BARE", Json::object()}}));
  struct Case {
    std::optional<std::string> scene;
    int64_t wait, limit;
    std::string position;
    bool shortShow, adMobFirst;
  };
  // UNKNOWN and the missing scene have no config at all and must give the same defaults as BARE.
  const std::vector<Case> cases = {
      {"FULL", 30, 2, "bottom_top", true, true},   {"EDGES", 1, -1, "bottom", false, false},
      {"BELOW", -1, -1, "bottom", false, false},   {"BARE", -1, -1, "bottom", false, false},
      {"UNKNOWN", -1, -1, "bottom", false, false}, {std::nullopt, -1, -1, "bottom", false, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.scene.value_or("(none)");
    EXPECT_EQ(parser().getBannerWaitTimeForScene(c.scene), c.wait) << label;
    EXPECT_EQ(parser().getBannerDailyLimitForScene(c.scene), c.limit) << label;
    EXPECT_EQ(parser().getBannerPositionForScene(c.scene), c.position) << label;
    EXPECT_EQ(parser().isBannerShortShowEnabledForScene(c.scene), c.shortShow) << label;
    EXPECT_EQ(parser().isAdMobFirstForScene(c.scene), c.adMobFirst) << label;
  }
}

TEST_F(OVBannerStrategyParserTest, ASceneWithoutConfigurationIsAllowed) {
  // Nothing is configured here and the manager has no strategy for the scene, so the answer comes
  // from the missing-config branch and not from passing the rules.
  EXPECT_TRUE(canShow(1));
  EXPECT_TRUE(logged("⚠️ 无Banner配置，允许展示 - 场景: SCENE_BANNER_LEVEL_WIN"));
}

TEST_F(OVBannerStrategyParserTest, LevelRule) {
  struct Case {
    Json required;
    int64_t level;
    bool allowed;
  };
  // A null requirement means the key is left out. Requirements of 0 or below never refuse,
  // whatever the level; 5 refuses 1 and 4 but admits 5 itself, and the string "5" behaves like the
  // number.
  const std::vector<Case> cases = {
      {"0", 0, true}, {nullptr, -5, true}, {-3, 0, true},   {5, 1, false},
      {5, 4, false},  {5, 5, true},        {"5", 4, false}, {5, 6, true},
  };
  for (const Case& c : cases) {
    Json config = Json::object();
    if (!c.required.is_null()) config["cur_level"] = c.required;
    configure(config);
    env.log().clear();
    EXPECT_EQ(canShow(c.level), c.allowed) << c.required.dump() << " at " << c.level;
    if (!c.allowed) {
      // The expected text can name 5 because each refused case requires level 5, as a number or a
      // string.
      EXPECT_TRUE(logged("❌ 关卡不满足 - 当前: " + std::to_string(c.level) + ", 需要: 5"));
    }
  }
}

TEST_F(OVBannerStrategyParserTest, WaitTimeWithTheGivenLastShow) {
  configure({{"ad_wait_time", 30}});
  // Times are offsets from this one reading, so the exact remainder of 20 seconds and the boundary
  // at 30 hold only if the test clock stands still between the calls.
  const double now = platform::Clock::nowSeconds();
  EXPECT_FALSE(canShow(1, now - 10));
  EXPECT_TRUE(logged("❌ 等待时间不满足 - 剩余: 20秒"));
  // Half a second short of the wait is still refused, so elapsed time is not rounded up to whole
  // seconds.
  EXPECT_FALSE(canShow(1, now - 29.5));
  EXPECT_TRUE(canShow(1, now - 30));
  EXPECT_TRUE(logged("✅ Banner展示条件满足 - 场景: SCENE_BANNER_LEVEL_WIN"));
  // Never shown.
  EXPECT_TRUE(canShow(1, 0));
}

TEST_F(OVBannerStrategyParserTest, WaitTimeWithTheParsersOwnRecord) {
  configure({{"ad_wait_time", "30"}});
  parser().updateLastShowTimeForScene(kScene);
  EXPECT_DOUBLE_EQ(parser().getLastShowTimeForScene(kScene), platform::Clock::nowSeconds());
  env.advance(29s);
  // Both 0 and -1 mean that no time was given, so the record made 29 seconds ago applies and one
  // second is still missing.
  EXPECT_FALSE(canShow(1, 0));
  EXPECT_FALSE(canShow(1, -1));
  env.advance(1s);
  EXPECT_TRUE(canShow(1, 0));
}

TEST_F(OVBannerStrategyParserTest, WaitTimeBelowOneIsNone) {
  configure({{"ad_wait_time", 0}});
  // The last show is given as this very moment, the strictest case; any active wait rule would
  // refuse it.
  EXPECT_TRUE(canShow(1, platform::Clock::nowSeconds()));
}

TEST_F(OVBannerStrategyParserTest, DailyLimitCountsRecordedShowsPerLocalDay) {
  configure({{"ad_daily_limit", 2}});
  EXPECT_EQ(parser().getTodayShowCountForScene(kScene), 0);
  // Recording the show also counts it, so the explicit increment further down is the second show
  // of the day and reaches the limit of 2.
  parser().updateLastShowTimeForScene(kScene);
  EXPECT_TRUE(canShow(1));
  parser().incrementTodayShowCountForScene(kScene);
  EXPECT_EQ(parser().getTodayShowCountForScene(kScene), 2);
  EXPECT_FALSE(canShow(1));
  EXPECT_TRUE(logged("❌ 每日限制已达 - 今日: 2, 限制: 2"));
  // A full day later the count is looked up under a new day key. Nothing was cleared; the old
  // entry simply no longer matches.
  env.advance(24h);
  EXPECT_EQ(parser().getTodayShowCountForScene(kScene), 0);
  EXPECT_TRUE(canShow(1));
}

TEST_F(OVBannerStrategyParserTest, NoDailyLimitForZeroOrEmpty) {
  for (const Json& limit : {Json(0), Json(""), Json(-1)}) {
    configure({{"ad_daily_limit", limit}});
    // Configuring again does not reset counts, so the three rounds are checked with 3, 6 and 9
    // shows recorded, and none of the limits may refuse.
    for (int i = 0; i < 3; ++i) parser().incrementTodayShowCountForScene(kScene);
    EXPECT_TRUE(canShow(1)) << limit.dump();
  }
}

TEST_F(OVBannerStrategyParserTest, ChecksRunInOrderAndTheFirstFailureDecides) {
  configure({{"cur_level", 3}, {"ad_wait_time", 60}, {"ad_daily_limit", 1}});
  // After this one show all three rules would refuse at level 1: the level is below 3, no time has
  // passed of the 60 seconds, and the single daily show is used. Each step below then lifts one
  // obstacle.
  parser().updateLastShowTimeForScene(kScene);
  EXPECT_FALSE(canShow(1));
  EXPECT_TRUE(logged("❌ 关卡不满足"));
  // The log is not cleared in this test, so each absent message also proves that the later rule
  // was not reached by the earlier calls.
  EXPECT_FALSE(logged("❌ 等待时间不满足"));
  EXPECT_FALSE(canShow(3));
  EXPECT_TRUE(logged("❌ 等待时间不满足 - 剩余: 60秒"));
  EXPECT_FALSE(logged("❌ 每日限制已达"));
  // Ends the wait exactly at its boundary, leaving the daily limit as the only rule that refuses.
  // The test needs the clock to stay within the same day.
  env.advance(60s);
  EXPECT_FALSE(canShow(3));
  EXPECT_TRUE(logged("❌ 每日限制已达 - 今日: 1, 限制: 1"));
}

TEST_F(OVBannerStrategyParserTest, ClearEmptiesEverything) {
  configure({{"ad_daily_limit", 1}});
  // Fills both the time and the count, so the zeros below come from the clear and not from an
  // untouched parser.
  parser().updateLastShowTimeForScene(kScene);
  parser().clearAllStrategies();
  EXPECT_EQ(parser().bannerStrategies(), Json::object());
  EXPECT_EQ(parser().getTodayShowCountForScene(kScene), 0);
  EXPECT_EQ(parser().getLastShowTimeForScene(kScene), 0);
}

TEST_F(OVBannerStrategyParserTest, CreationLogsTheCacheHook) {
  // The first access creates the shared instance, and its constructor calls the load hook.
  parser();
  EXPECT_TRUE(logged("📋 加载Banner策略缓存数据"));
}

}  // namespace
}  // namespace orvane
