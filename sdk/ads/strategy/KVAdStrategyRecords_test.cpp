/*
 * Feeds hand-built JSON to the parsers of the strategy records and checks the fields, the
 * descriptions and the warnings that come out. The conversion rules are covered by tables with one
 * row per kind of value, because a member may arrive as text, number, null or something else.
 * Warnings are looked up through the fixture, and the log is cleared where an earlier line could
 * satisfy a later check.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "sdk/ads/strategy/KVAdCondition.h"
#include "sdk/ads/strategy/KVAdSceneStrategy.h"
#include "sdk/ads/strategy/KVAdStrategy.h"
#include "sdk/ads/strategy/KVAdStrategyRequest.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVAdStrategyRecordsTest : public test::OrvaneTest {
 protected:
  bool logged(std::string_view fragment) {
    // Lets pending work finish before the search, so that a check for an absent line does not pass
    // merely because it ran too early.
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(KVAdStrategyRecordsTest, IntegerMembersTakeTextOrNumbersAndLogOtherKinds) {
  struct Case {
    const char* label;
    Json value;
    int64_t expected;
    // Compared for equality with what was logged, so an unwanted warning fails the row just as a
    // missing one does.
    bool mismatch;
  };
  // Fractions are cut towards zero (-2.9 gives -2) and text keeps its leading digits ("3abc" gives
  // 3). Text without digits is 0 without a warning, because only null, arrays and objects count as
  // another kind.
  const std::vector<Case> cases = {
      {"integer", 7, 7, false},
      {"fraction truncated", 2.9, 2, false},
      {"negative fraction", -2.9, -2, false},
      {"text", "12", 12, false},
      {"text with leading digits", "3abc", 3, false},
      {"text without digits", "x", 0, false},
      {"boolean", true, 1, false},
      {"null", nullptr, 0, true},
      {"array", Json::array({1}), 0, true},
      {"object", Json::object(), 0, true},
  };
  for (const Case& c : cases) {
    for (const char* key : {"rate", "ad_status"}) {
      // The searched fragment holds the key but not the value, so a warning from an earlier row
      // for the same key would match if it were still there.
      env.log().clear();
      auto strategy = KVAdStrategy::strategyFromDictionary({{key, c.value}});
      ASSERT_TRUE(strategy) << c.label;
      EXPECT_EQ(std::string(key) == "rate" ? strategy->rate : strategy->ad_status, c.expected)
          << c.label << " " << key;
      EXPECT_EQ(logged(std::string("[AdStrategy] ") + key + "类型异常"), c.mismatch)
          << c.label << " " << key;
    }
    env.log().clear();
    auto scene = KVAdSceneStrategy::sceneStrategyFromDictionary({{"user_type", c.value}});
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->user_type, c.expected) << c.label;
    EXPECT_EQ(logged("[AdStrategy] user_type类型异常"), c.mismatch) << c.label;
  }
  // A missing member is the default, without a word.
  env.log().clear();
  auto empty = KVAdStrategy::strategyFromDictionary(Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rate, 0);
  EXPECT_EQ(empty->ad_status, 0);
  EXPECT_FALSE(empty->strategy_id);
  EXPECT_FALSE(empty->ad_cond);
  EXPECT_FALSE(logged("类型异常"));
}

TEST_F(KVAdStrategyRecordsTest, ConditionMembersByKind) {
  struct Case {
    const char* label;
    Json value;
    std::optional<Json> number;   // cur_level and level_interval
    std::optional<Json> boolean;  // ad_mob_first
  };
  // One text can give different results under the two rules: "yes" has no digits and is 0 as a
  // number, yet true as a boolean. Numbers pass through whole, so 2.5 stays 2.5 here, unlike the
  // integer members in the test above.
  const std::vector<Case> cases = {
      {"text", "5", Json(5), Json(true)},
      {"text without digits", "no", Json(0), Json(false)},
      {"text yes", "yes", Json(0), Json(true)},
      {"integer", 3, Json(3), Json(3)},
      {"fraction kept", 2.5, Json(2.5), Json(2.5)},
      {"boolean kept", false, Json(false), Json(false)},
      {"null", nullptr, std::nullopt, std::nullopt},
      {"array", Json::array(), std::nullopt, std::nullopt},
      {"object", Json::object(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The value goes under all three keys of one dictionary, so a single parse exercises both
    // rules.
    auto condition = KVAdCondition::conditionFromDictionary(
        {{"cur_level", c.value}, {"level_interval", c.value}, {"ad_mob_first", c.value}});
    ASSERT_TRUE(condition) << c.label;
    EXPECT_EQ(condition->cur_level, c.number) << c.label;
    EXPECT_EQ(condition->level_interval, c.number) << c.label;
    EXPECT_EQ(condition->ad_mob_first, c.boolean) << c.label;
    // These three keys have fields of their own, so nothing is left over and the collection is
    // none.
    EXPECT_FALSE(condition->additionalConditions) << c.label;
  }
}

TEST_F(KVAdStrategyRecordsTest, OtherConditionMembersAreKeptWithTwoReadAsNumbers) {
  auto condition = KVAdCondition::conditionFromDictionary({{"cur_level", "5"},
                                                           {"ad_daily_limit", "3"},
                                                           {"ad_wait_time", nullptr},
                                                           {"foo", "bar"},
                                                           {"online_time", "60"}});
  ASSERT_TRUE(condition);
  EXPECT_EQ(condition->cur_level, Json(5));
  ASSERT_TRUE(condition->additionalConditions);
  // The first two keys are counts, so "3" becomes 3 and null becomes 0. "online_time" is not one
  // of them and keeps its text "60".
  EXPECT_TRUE(sameJson(
      *condition->additionalConditions,
      {{"ad_daily_limit", 3}, {"ad_wait_time", 0}, {"foo", "bar"}, {"online_time", "60"}}));

  struct Case {
    Json value;
    Json expected;
  };
  // "7.5" is text and is cut to 7, while the number 4.5 is left alone. Kinds that cannot be
  // counted give 0, and the key stays in the record.
  for (const Case& c : std::vector<Case>{{"7", 7},
                                         {"7.5", 7},
                                         {"x", 0},
                                         {4.5, 4.5},
                                         {true, true},
                                         {Json::array({1}), 0},
                                         {Json::object(), 0},
                                         {nullptr, 0}}) {
    for (const char* key : {"ad_daily_limit", "ad_wait_time"}) {
      auto parsed = KVAdCondition::conditionFromDictionary({{key, c.value}});
      // Both levels are dereferenced below, and ASSERT_TRUE leaves the test if either is missing.
      ASSERT_TRUE(parsed && parsed->additionalConditions);
      EXPECT_EQ((*parsed->additionalConditions)[key], c.expected) << key << " " << c.value.dump();
    }
  }
  EXPECT_FALSE(KVAdCondition::conditionFromDictionary(Json::array()));
  EXPECT_FALSE(KVAdCondition::conditionFromDictionary("x"));
  // This is the condition parsed at the top of the test; "level_interval" and "ad_mob_first" were
  // not in its input, so they print as (null).
  EXPECT_EQ(condition->description(),
            "<KVAdCondition: cur_level=5, level_interval=(null), ad_mob_first=(null), "
            "additionalConditions={\"ad_daily_limit\":3,\"ad_wait_time\":0,\"foo\":\"bar\","
            "\"online_time\":\"60\"}>");
}

TEST_F(KVAdStrategyRecordsTest, AStrategyReadsItsConditionOnlyFromAnObject) {
  auto withCondition = KVAdStrategy::strategyFromDictionary(
      {{"strategy_id", 42}, {"rate", 3}, {"ad_status", "1"}, {"ad_cond", {{"cur_level", 2}}}});
  ASSERT_TRUE(withCondition && withCondition->ad_cond);
  EXPECT_EQ(withCondition->strategy_id, Json(42)) << "kept as received";
  // The text "1" is converted for this integer field, while the id above keeps the kind it came
  // with.
  EXPECT_EQ(withCondition->ad_status, 1);
  EXPECT_EQ(withCondition->ad_cond->cur_level, Json(2));

  env.log().clear();
  // A condition of the wrong kind costs only itself: the strategy still parses, and a warning
  // names the member.
  auto badCondition = KVAdStrategy::strategyFromDictionary({{"ad_cond", "cur_level=2"}});
  ASSERT_TRUE(badCondition);
  EXPECT_FALSE(badCondition->ad_cond);
  EXPECT_TRUE(logged("[AdStrategy] ad_cond类型异常"));

  env.log().clear();
  // Here the record itself is not an object, so the result is none; the strategy and the scene
  // each log their own message.
  EXPECT_FALSE(KVAdStrategy::strategyFromDictionary(Json::array()));
  EXPECT_TRUE(logged("[AdStrategy] 策略字典为空或类型错误"));
  env.log().clear();
  EXPECT_FALSE(KVAdSceneStrategy::sceneStrategyFromDictionary(nullptr));
  EXPECT_TRUE(logged("[AdStrategy] 场景策略字典为空或类型错误"));
}

TEST_F(KVAdStrategyRecordsTest, SceneStrategiesSkipElementsThatAreNotStrategies) {
  // Elements 0 and 2 are not objects and are dropped, and the other two close up in their order.
  // The warnings count positions in the received array, which is why the 5 is reported as
  // strategy[2].
  auto scene = KVAdSceneStrategy::sceneStrategyFromDictionary(
      {{"scene_name", "SCENE_INTER_LEVEL_WIN"},
       {"scene_desc", "win"},
       {"country", "US"},
       {"strategy",
        Json::array({"not a strategy", {{"strategy_id", "a"}}, 5, {{"strategy_id", "b"}}})}});
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->strategy.size(), 2u);
  EXPECT_EQ(scene->strategy[0].strategy_id, Json("a"));
  EXPECT_EQ(scene->strategy[1].strategy_id, Json("b"));
  EXPECT_EQ(scene->sceneName(), "SCENE_INTER_LEVEL_WIN");
  EXPECT_EQ(scene->country, Json("US"));
  EXPECT_TRUE(logged("[AdStrategy] strategy[0]无效，跳过: not a strategy"));
  EXPECT_TRUE(logged("[AdStrategy] strategy[2]无效，跳过: 5"));

  env.log().clear();
  // A lone object under "strategy" is not taken as a list of one, so the scene parses with no
  // strategies.
  auto notAList = KVAdSceneStrategy::sceneStrategyFromDictionary(
      {{"scene_name", 7}, {"strategy", {{"strategy_id", "a"}}}});
  ASSERT_TRUE(notAList);
  EXPECT_TRUE(notAList->strategy.empty());
  EXPECT_TRUE(logged("[AdStrategy] strategy类型异常"));
  EXPECT_EQ(notAList->scene_name, Json(7)) << "kept as received";
  EXPECT_FALSE(notAList->sceneName()) << "but it names no scene";
}

TEST_F(KVAdStrategyRecordsTest, TheEnvelope) {
  struct Case {
    const char* label;
    Json envelope;
    int64_t code;
    bool success;
    std::string message;
    // Scenes left after skipping, not the length of the received array.
    size_t scenes;
  };
  const Json scene = {{"scene_name", "SCENE_SDK_CONFIG"}};
  // "200" as text succeeds, while "abc" and an array both end as code 0, which is no success.
  // Scenes are parsed whatever the code is, so the row with code 0 still yields its one scene.
  const std::vector<Case> cases = {
      {"numeric 200", {{"code", 200}, {"message", "ok"}, {"data", {scene}}}, 200, true, "ok", 1},
      {"text 200", {{"code", "200"}, {"data", {scene, scene}}}, 200, true, "", 2},
      {"0 is not success here", {{"code", 0}, {"data", {scene}}}, 0, false, "", 1},
      {"text without digits", {{"code", "abc"}}, 0, false, "", 0},
      {"code of another kind", {{"code", Json::array({200})}}, 0, false, "", 0},
      {"data as an object", {{"code", 200}, {"data", scene}}, 200, true, "", 0},
      {"elements that are not scenes",
       {{"code", 200}, {"data", {1, scene, "x"}}},
       200,
       true,
       "",
       1},
      {"message of another kind", {{"code", 500}, {"message", 5}}, 500, false, "5", 0},
      {"null message", {{"code", 500}, {"message", nullptr}}, 500, false, "", 0},
      {"nothing", Json::object(), 0, false, "", 0},
  };
  for (const Case& c : cases) {
    auto response = KVAdStrategyResponse::responseFromDictionary(c.envelope);
    ASSERT_TRUE(response) << c.label;
    EXPECT_EQ(response->code, c.code) << c.label;
    EXPECT_EQ(response->isSuccess(), c.success) << c.label;
    EXPECT_EQ(response->message, c.message) << c.label;
    EXPECT_EQ(response->data.size(), c.scenes) << c.label;
  }
  // Json("{}") is a text that holds braces, not an object, so it is turned down like the others.
  for (const Json& notAnObject : {Json(nullptr), Json::array(), Json("{}"), Json(200)}) {
    EXPECT_FALSE(KVAdStrategyResponse::responseFromDictionary(notAnObject)) << notAnObject.dump();
  }
  // This test does not clear the log, so both checks find warnings left by rows of the table: the
  // one with data as an object, and the mixed list whose element 0 is 1.
  EXPECT_TRUE(logged("[AdStrategy] data类型异常"));
  EXPECT_TRUE(logged("[AdStrategy] data[0]无效，跳过: 1"));
}

TEST_F(KVAdStrategyRecordsTest, TheRequestSendsEmptyTextForMissingValues) {
  auto request = KVAdStrategyRequest::requestWithAppId("app-1", std::nullopt);
  EXPECT_EQ(request.toDictionary(), (Json{{"app_id", "app-1"}, {"uuid", ""}}));
  // The body has empty text for the missing uuid, but the description shows "none", so the log
  // tells a missing value apart.
  EXPECT_EQ(request.description(), "<KVAdStrategyRequest: app_id=app-1, uuid=none>");
  EXPECT_EQ(KVAdStrategyRequest::requestWithAppId("a", "u").toDictionary(),
            (Json{{"app_id", "a"}, {"uuid", "u"}}));
}

}  // namespace
}  // namespace orvane
