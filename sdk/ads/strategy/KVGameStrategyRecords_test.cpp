/*
 * Checks how the game strategy records are read from JSON: which values are refused, which are
 * converted and which stay as received. Most tests run a table of labelled inputs through one
 * parse function, then compare the record and, where it matters, the warnings in the environment's
 * log. The log keeps its lines until cleared, so loops that expect a warning in some rows and none
 * in others clear it first. The last test covers the request's dictionary and the description
 * texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/strategy/KVAdSceneStrategy.h"
#include "sdk/ads/strategy/KVGameConditions.h"
#include "sdk/ads/strategy/KVGameStrategy.h"
#include "sdk/ads/strategy/KVGameStrategyRequest.h"
#include "sdk/ads/strategy/KVGameStrategyResponse.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

// Gives the tests one way to ask whether a piece of text was logged since the log was last
// cleared.
class KVGameStrategyRecordsTest : public test::OrvaneTest {
 protected:
  bool logged(std::string_view fragment) {
    // Pending work is run first, so that a line still waiting to be written is counted as well.
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(KVGameStrategyRecordsTest, EveryParseRefusesWhatIsNotAnObject) {
  // The last value is an array holding an object: the parsers must not look inside it for
  // something usable.
  for (const Json& value : {Json(nullptr), Json("x"), Json(3), Json::array({Json::object()})}) {
    EXPECT_FALSE(KVGameStrategyResponse::responseFromDictionary(value)) << value.dump();
    EXPECT_FALSE(KVGameSceneStrategy::sceneStrategyFromDictionary(value)) << value.dump();
    EXPECT_FALSE(KVGameStrategy::strategyFromDictionary(value)) << value.dump();
    EXPECT_FALSE(KVGameConditions::conditionsFromDictionary(value)) << value.dump();
    EXPECT_FALSE(KVGameActions::actionsFromDictionary(value)) << value.dump();
  }
  EXPECT_TRUE(logged("[GameStrategy] 场景策略字典为空或类型错误"));
  EXPECT_TRUE(logged("[GameStrategy] 策略字典为空或类型错误"));
}

// Reads the envelope, that is code, message and data, and counts the scenes that survive.
TEST_F(KVGameStrategyRecordsTest, TheEnvelopeFollowsTheAdForm) {
  struct Case {
    const char* label;
    Json body;
    int64_t code;
    bool success;
    std::string message;
    size_t scenes;
  };
  const Json scene = {{"scene_name", "LEVELS"}};
  // A code that is missing or cannot be read becomes 0, and 0 is not a success. Faults in data do
  // not change that verdict: code 200 with an object as data is still a success, with no scenes.
  const std::vector<Case> cases = {
      {"code as text", {{"code", "200"}, {"message", "ok"}}, 200, true, "ok", 0},
      {"code as number", {{"code", 200}, {"data", Json::array({scene})}}, 200, true, "", 1},
      {"code 0", {{"code", 0}}, 0, false, "", 0},
      {"code as text without digits", {{"code", "abc"}}, 0, false, "", 0},
      {"code of another kind", {{"code", Json::array({200})}}, 0, false, "", 0},
      {"no code", Json::object(), 0, false, "", 0},
      {"refused", {{"code", 500}, {"message", "busy"}}, 500, false, "busy", 0},
      {"data not an array", {{"code", 200}, {"data", scene}}, 200, true, "", 0},
      {"elements not objects skipped",
       {{"code", 200}, {"data", Json::array({1, "x", scene, nullptr, scene})}},
       200,
       true,
       "",
       2},
  };
  for (const Case& c : cases) {
    auto response = KVGameStrategyResponse::responseFromDictionary(c.body);
    ASSERT_TRUE(response) << c.label;
    EXPECT_EQ(response->code, c.code) << c.label;
    EXPECT_EQ(response->isSuccess(), c.success) << c.label;
    EXPECT_EQ(response->message, c.message) << c.label;
    EXPECT_EQ(response->data.size(), c.scenes) << c.label;
  }
  // The last case sends 1, "x", scene, null, scene. Positions 0, 1 and 3 are skipped and two
  // scenes remain. The logged index is the position in the server's list, not in the result.
  EXPECT_TRUE(logged("[GameStrategy] data[0]无效，跳过: 1"));
  EXPECT_TRUE(logged("[GameStrategy] data[3]无效，跳过"));
  // Position 2 holds a valid scene, so it must not be named in a warning.
  EXPECT_FALSE(logged("[GameStrategy] data[2]"));
}

TEST_F(KVGameStrategyRecordsTest, CountryAndChannelsAreListsOnly) {
  struct Case {
    const char* label;
    Json value;
    Json expected;
  };
  // Both members get the same value in each row, so one expected list serves for the two of them.
  const std::vector<Case> cases = {
      {"list", Json::array({"US", "CA"}), Json::array({"US", "CA"})},
      {"empty list", Json::array(), Json::array()},
      {"text", "US", Json::array()},
      {"object", Json::object({{"US", 1}}), Json::array()},
      {"null", nullptr, Json::array()},
  };
  for (const Case& c : cases) {
    // Without this, the warning of one row would still be found in the next and hide a missing or
    // needless one.
    env.log().clear();
    auto scene = KVGameSceneStrategy::sceneStrategyFromDictionary(
        {{"country", c.value}, {"channels", c.value}});
    ASSERT_TRUE(scene) << c.label;
    EXPECT_EQ(scene->country, c.expected) << c.label;
    EXPECT_EQ(scene->channels, c.expected) << c.label;
    // The warning is expected exactly when the value is not an array. Null is such a value, so it
    // warns as well.
    EXPECT_EQ(logged("[GameStrategy] country字段不是数组类型: "), !c.value.is_array()) << c.label;
  }
  env.log().clear();
  // A member that is absent gives the same empty lists as null does, but without the warning.
  auto missing = KVGameSceneStrategy::sceneStrategyFromDictionary(Json::object());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->country, Json::array());
  EXPECT_EQ(missing->channels, Json::array());
  EXPECT_FALSE(logged("country字段"));

  // The ad form keeps the same member as it came.
  auto adScene = KVAdSceneStrategy::sceneStrategyFromDictionary({{"country", "US"}});
  ASSERT_TRUE(adScene);
  EXPECT_EQ(adScene->country, Json("US"));
}

TEST_F(KVGameStrategyRecordsTest, SceneMembers) {
  // Mixes kinds on purpose: a number as scene_desc, text as user_type and as one rate, and an
  // element of strategy that is only text.
  const Json body = {{"scene_name", "SCENE_LEVEL_PLAN"},
                     {"scene_desc", 7},
                     {"user_type", "2"},
                     {"channels", Json::array({"Google", "Apple"})},
                     {"strategy", Json::array({"not a strategy",
                                               {{"strategy_id", "g-1"}, {"rate", "30"}},
                                               {{"strategy_id", "g-2"}, {"rate", 70}}})}};
  auto scene = KVGameSceneStrategy::sceneStrategyFromDictionary(body);
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->scene_name, Json("SCENE_LEVEL_PLAN"));
  EXPECT_EQ(scene->scene_desc, Json(7)) << "as received";
  EXPECT_EQ(scene->user_type, 2);
  // Three elements were sent and the text at position 0 was dropped, so g-1 moves from position 1
  // to index 0 while the warning below still says strategy[0].
  ASSERT_EQ(scene->strategy.size(), 2u);
  EXPECT_EQ(scene->strategy[0].strategy_id, Json("g-1"));
  EXPECT_EQ(scene->strategy[0].rate, 30);
  EXPECT_EQ(scene->strategy[1].rate, 70);
  EXPECT_TRUE(logged("[GameStrategy] strategy[0]无效，跳过"));

  // A strategy member of the wrong kind costs only the list: the scene itself is still returned.
  for (const Json& notList : {Json("x"), Json::object()}) {
    env.log().clear();
    auto other = KVGameSceneStrategy::sceneStrategyFromDictionary({{"strategy", notList}});
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->strategy.empty());
    EXPECT_TRUE(logged("[GameStrategy] strategy类型异常")) << notList.dump();
  }
  env.log().clear();
  // An array cannot be read as a number, so user_type keeps 0 and, unlike with text, a warning is
  // logged.
  auto odd = KVGameSceneStrategy::sceneStrategyFromDictionary({{"user_type", Json::array()}});
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->user_type, 0);
  EXPECT_TRUE(logged("[GameStrategy] user_type类型异常"));
}

TEST_F(KVGameStrategyRecordsTest, StrategyMembers) {
  struct Case {
    const char* label;
    Json rate;
    int64_t expected;
    // Whether a warning about the kind of the value is expected.
    bool mismatch;
  };
  // The fraction 2.9 is cut to 2, not rounded. Text without digits gives 0 silently, because text
  // is an accepted kind; null and an object also give 0, but with a warning.
  for (const Case& c : std::vector<Case>{{"number", 40, 40, false},
                                         {"fraction", 2.9, 2, false},
                                         {"text", "15", 15, false},
                                         {"text without digits", "x", 0, false},
                                         {"null", nullptr, 0, true},
                                         {"object", Json::object(), 0, true}}) {
    env.log().clear();
    auto strategy = KVGameStrategy::strategyFromDictionary({{"rate", c.rate}});
    ASSERT_TRUE(strategy) << c.label;
    EXPECT_EQ(strategy->rate, c.expected) << c.label;
    EXPECT_EQ(logged("[GameStrategy] rate类型异常"), c.mismatch) << c.label;
  }
  // An empty object is a valid strategy with everything at its default, whereas a value that is no
  // object gives no strategy at all.
  auto empty = KVGameStrategy::strategyFromDictionary(Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rate, 0);
  EXPECT_FALSE(empty->strategy_id);
  EXPECT_FALSE(empty->conditions);
  EXPECT_FALSE(empty->actions);

  // Conditions and actions only from objects; other kinds are logged and left none.
  for (const Json& notObject : {Json("x"), Json(1), Json::array(), Json(nullptr)}) {
    env.log().clear();
    // Both members are wrong at once, so the two warnings below also show that the first failure
    // does not stop the reading of the second.
    auto strategy =
        KVGameStrategy::strategyFromDictionary({{"conditions", notObject}, {"actions", notObject}});
    ASSERT_TRUE(strategy);
    EXPECT_FALSE(strategy->conditions) << notObject.dump();
    EXPECT_FALSE(strategy->actions) << notObject.dump();
    EXPECT_TRUE(logged("[GameStrategy] conditions类型异常")) << notObject.dump();
    EXPECT_TRUE(logged("[GameStrategy] actions类型异常")) << notObject.dump();
  }
  // strategy_id is sent as a number here and as text in the scene test; both come back unchanged.
  auto full = KVGameStrategy::strategyFromDictionary({{"strategy_id", 12},
                                                      {"conditions", {{"cur_level", 3}}},
                                                      {"actions", {{"level_combine", "1-5"}}}});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->strategy_id, Json(12)) << "as received";
  ASSERT_TRUE(full->conditions);
  EXPECT_EQ(full->conditions->cur_level, Json(3));
  ASSERT_TRUE(full->actions);
  EXPECT_EQ(full->actions->level_combine, Json("1-5"));
}

TEST_F(KVGameStrategyRecordsTest, NamedConditionMembersByKind) {
  struct Case {
    const char* label;
    Json value;
    // None means that the member is left unset for this kind of value.
    std::optional<Json> number;   // cur_level and level_interval
    std::optional<Json> boolean;  // ad_mob_first
  };
  // Text is converted to suit the member: "5" becomes the number 5 but the boolean true, and "no"
  // becomes 0 or false. Numbers and booleans pass unchanged, even a boolean in a number member.
  // Null and arrays leave the member unset.
  const std::vector<Case> cases = {
      {"text", "5", Json(5), Json(true)},
      {"text no", "no", Json(0), Json(false)},
      {"number", 2.5, Json(2.5), Json(2.5)},
      {"boolean", false, Json(false), Json(false)},
      {"null", nullptr, std::nullopt, std::nullopt},
      {"array", Json::array({1}), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto conditions = KVGameConditions::conditionsFromDictionary(
        {{"cur_level", c.value}, {"level_interval", c.value}, {"ad_mob_first", c.value}});
    ASSERT_TRUE(conditions) << c.label;
    EXPECT_EQ(conditions->cur_level, c.number) << c.label;
    EXPECT_EQ(conditions->level_interval, c.number) << c.label;
    EXPECT_EQ(conditions->ad_mob_first, c.boolean) << c.label;
    // A named member that was refused must not turn up among the other members instead.
    EXPECT_FALSE(conditions->additionalConditions) << c.label << ": no other member";
  }
}

TEST_F(KVGameStrategyRecordsTest, OtherConditionMembersKeepInstallDayANumber) {
  struct Case {
    const char* label;
    Json installDay;
    Json expected;
  };
  // Text is read as a number, and anything that is neither text nor a number becomes 0. The
  // fraction 2.5 stays whole here, unlike a strategy's rate, which is cut to an integer.
  for (const Case& c : std::vector<Case>{{"text", "3", 3},
                                         {"text without digits", "soon", 0},
                                         {"number", 2.5, 2.5},
                                         {"null", nullptr, 0},
                                         {"object", Json::object(), 0},
                                         {"array", Json::array({4}), 0}}) {
    auto conditions = KVGameConditions::conditionsFromDictionary(
        {{"install_day", c.installDay}, {"x", 1}, {"cur_level", 2}});
    ASSERT_TRUE(conditions) << c.label;
    EXPECT_EQ(conditions->cur_level, Json(2)) << c.label;
    // cur_level was sent too, so its absence from this object shows that named members are taken
    // out, while x passes through untouched.
    EXPECT_EQ(conditions->additionalConditions, (Json{{"install_day", c.expected}, {"x", 1}}))
        << c.label;
  }
  // Only install_day is a count in this form: the ad form's counts stay as they came.
  auto conditions = KVGameConditions::conditionsFromDictionary(
      {{"ad_daily_limit", "3"}, {"ad_wait_time", nullptr}, {"launch_times", "2"}});
  ASSERT_TRUE(conditions);
  // The null stays null and the texts stay text, where install_day would have become a number.
  EXPECT_EQ(conditions->additionalConditions,
            (Json{{"ad_daily_limit", "3"}, {"ad_wait_time", nullptr}, {"launch_times", "2"}}));
  // With no members at all, additionalConditions is none and not an empty object, so a caller has
  // to test it before reading from it.
  auto none = KVGameConditions::conditionsFromDictionary(Json::object());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->cur_level);
  EXPECT_FALSE(none->additionalConditions);
}

TEST_F(KVGameStrategyRecordsTest, Actions) {
  auto combine = KVGameActions::actionsFromDictionary({{"level_combine", "1-5"}});
  ASSERT_TRUE(combine);
  EXPECT_EQ(combine->level_combine, Json("1-5"));
  EXPECT_FALSE(combine->additionalActions) << "none, not empty";

  // A number for level_combine, a nested object and text together show that no action member is
  // converted or flattened.
  auto more = KVGameActions::actionsFromDictionary(
      {{"level_combine", 15}, {"reward", {{"coins", 5}}}, {"skip", "2"}});
  ASSERT_TRUE(more);
  EXPECT_EQ(more->level_combine, Json(15)) << "as received";
  EXPECT_EQ(more->additionalActions, (Json{{"reward", {{"coins", 5}}}, {"skip", "2"}}))
      << "as received";

  // A null member still counts as a member: the object of other actions exists and holds the null.
  auto without = KVGameActions::actionsFromDictionary({{"skip", nullptr}});
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->level_combine);
  EXPECT_EQ(without->additionalActions, (Json{{"skip", nullptr}}));
}

TEST_F(KVGameStrategyRecordsTest, TheRequestAndTheDescriptions) {
  EXPECT_EQ(KVGameStrategyRequest::requestWithAppId("app", "U-1").toDictionary(),
            (Json{{"app_id", "app"}, {"uuid", "U-1"}}));
  // Missing ids become empty text, so both keys are present in the dictionary whatever was passed.
  EXPECT_EQ(KVGameStrategyRequest::requestWithAppId(std::nullopt, std::nullopt).toDictionary(),
            (Json{{"app_id", ""}, {"uuid", ""}}));
  const std::string request = KVGameStrategyRequest::requestWithAppId("app", "U-1").description();
  EXPECT_NE(request.find("app_id=app"), std::string::npos) << request;
  // "U-1" has three characters. The description gives that length with an empty prefix and suffix,
  // so the id itself is not printed in this field.
  EXPECT_NE(request.find("uuid=len=3,prefix=,suffix=>"), std::string::npos) << request;

  auto response = KVGameStrategyResponse::responseFromDictionary(
      {{"code", 200}, {"message", "ok"}, {"data", Json::array({{{"scene_name", "S"}}})}});
  ASSERT_TRUE(response);
  const std::string text = response->description();
  EXPECT_NE(text.find("code=200"), std::string::npos) << text;
  // The response's text gives the number of scenes; one scene was sent, hence 1.
  EXPECT_NE(text.find("scenes=1"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane
