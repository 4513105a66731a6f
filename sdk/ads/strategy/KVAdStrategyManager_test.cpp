/*
 * Checks how the manager stores the scenes of an answer and reads them back, by number and by
 * name, and how it turns the start-up scene into a record for the switch store. Each test feeds
 * JSON scenes in through storeStrategies, which replaces what was stored before, so the cases of a
 * loop do not mix. The results are then read from the manager, from the log, or from
 * KVSDKStartupConfigManager. That switch store is a second shared object: getSDKStartupConfig and
 * applySDKStartupConfig write to it, currentSDKStartupConfig does not.
 */
#include "sdk/ads/strategy/KVAdStrategyManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using test::enabledSceneJson;
using test::sceneJson;
using test::storeStrategies;
using test::strategyJson;

class KVAdStrategyManagerTest : public test::OrvaneTest {
 protected:
  static KVAdStrategyManager& manager() { return KVAdStrategyManager::sharedManager(); }
  static KVSDKStartupConfigManager& switches() {
    return KVSDKStartupConfigManager::sharedManager();
  }

  // Pending work is run first so that the lines are in the log when it is searched. A match left
  // by an earlier step counts too, which is why the test that loops over warnings clears the log
  // for each case.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(KVAdStrategyManagerTest, SceneNumbersAndNames) {
  struct Case {
    std::optional<std::string> name;
    KVAdScene number;
  };
  // Checked in both directions, so a number changed on one side of the mapping alone fails here.
  const std::vector<Case> table = {
      {"SCENE_NATIVE_SETTLEMENT", 7},  {"SCENE_BANNER_LEVEL_ENTER", 8},
      {"SCENE_INTER_LEVEL_WIN", 9},    {"SCENE_INTER_LEVEL_FAIL", 10},
      {"SCENE_INTER_LEVEL_RETRY", 11}, {"SCENE_INTER_LEVEL_WAIT", 12},
      {"SCENE_INTER_PLAY_TIME", 13},   {"SCENE_INTER_ONPLAY", 14},
      {"SCENE_SDK_CONFIG", 16},        {"SCENE_SPLASH_COOL", 17},
      {"SCENE_SPLASH_HOT", 18},        {"SCENE_BANNER_INIT", 32},
  };
  for (const Case& c : table) {
    EXPECT_EQ(KVAdStrategyManager::sceneFromName(c.name), c.number) << *c.name;
    EXPECT_EQ(manager().sceneNameForScene(c.number), *c.name);
  }
  // Names outside the table, the empty name and no name all fall back to 1. The lower-case
  // spelling shows that the match is case-sensitive.
  for (const std::optional<std::string>& other :
       {std::optional<std::string>("SCENE_BANNER_SHOP"),
        std::optional<std::string>("scene_sdk_config"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    EXPECT_EQ(KVAdStrategyManager::sceneFromName(other), 1) << other.value_or("(none)");
  }
  // 1 is in this list although names map to it: as the fallback it has no name of its own, so
  // going from a name to a number and back can lose the name.
  for (KVAdScene unnamed : {0, 1, 2, 6, 15, 19, 31, 33, -1}) {
    EXPECT_EQ(manager().sceneNameForScene(unnamed), "") << unnamed;
  }
  // The description is a separate text from the table name: 14 has a name, "SCENE_INTER_ONPLAY",
  // but an empty description.
  EXPECT_EQ(KVAdSceneDescription(16), "SDK配置场景");
  EXPECT_EQ(KVAdSceneDescription(14), "");
}

TEST_F(KVAdStrategyManagerTest, TheHighestRateAmongEnabledStrategiesIsChosen) {
  struct Case {
    const char* label;
    Json strategies;
    std::optional<std::string> chosen;  // the "id" condition of the chosen strategy
  };
  // Each strategy carries its own id as a condition, so the flattened conditions reveal which one
  // was chosen.
  auto strategy = [](const std::string& id, int64_t status, int64_t rate) {
    return strategyJson(id, status, rate, {{"id", id}});
  };
  // Status is judged before rate: a disabled 90 loses to an enabled 5. Between equal rates the
  // earlier one stays, so a later strategy needs a strictly higher rate to replace it. A rate of 0
  // is still a candidate when it is the sole enabled one.
  const std::vector<Case> cases = {
      {"highest rate", {strategy("a", 1, 10), strategy("b", 1, 30), strategy("c", 1, 20)}, "b"},
      {"disabled ones are passed over", {strategy("a", 0, 90), strategy("b", 1, 5)}, "b"},
      {"status 2 is not enabled", {strategy("a", 2, 90), strategy("b", 1, 5)}, "b"},
      {"first of equal rates", {strategy("a", 1, 7), strategy("b", 1, 7)}, "a"},
      {"rate 0 alone", {strategy("a", 0, 50), strategy("b", 1, 0)}, "b"},
      {"none enabled", {strategy("a", 2, 50), strategy("b", 0, 50)}, std::nullopt},
      {"no strategies", Json::array(), std::nullopt},
  };
  for (const Case& c : cases) {
    storeStrategies({sceneJson("SCENE_INTER_LEVEL_WIN", c.strategies)});
    const auto conditions = manager().getConditionForScene(9);
    if (!c.chosen) {
      // No enabled strategy gives no value at all, which callers can tell from the empty
      // dictionary of an enabled strategy without conditions.
      EXPECT_FALSE(conditions) << c.label;
      continue;
    }
    ASSERT_TRUE(conditions) << c.label;
    EXPECT_EQ((*conditions)["id"], *c.chosen) << c.label;
  }
}

TEST_F(KVAdStrategyManagerTest, ConditionsAreFlattenedIntoOneDictionary) {
  struct Case {
    const char* label;
    Json condition;  // null: the strategy has none
    Json expected;
  };
  // "level_interval" comes out under the name "ad_level_interval", and a member already bearing
  // that name wins: 9 stays and 2 is dropped. Numeric texts are converted for certain names and
  // not for others: "online_time" "60" becomes 60, while "launch_times" "2" stays a text, so a
  // reader of that condition must accept text.
  const std::vector<Case> cases = {
      {"no condition", nullptr, Json::object()},
      {"level and others",
       {{"cur_level", "3"}, {"level_interval", 2}, {"foo", "bar"}},
       {{"cur_level", 3}, {"foo", "bar"}, {"ad_level_interval", 2}}},
      {"other members win over the named ones",
       {{"cur_level", 3}, {"ad_cond_extra", 1}, {"ad_level_interval", 9}, {"level_interval", 2}},
       {{"cur_level", 3}, {"ad_cond_extra", 1}, {"ad_level_interval", 9}}},
      {"numeric texts become numbers; others stay",
       {{"ad_times_interval", "4"},
        {"ad_impression_interval", "2.5"},
        {"online_time", "60"},
        {"ad_wait_time", "30"},
        {"launch_times", "2"},
        {"position", "top"},
        {"priority", "1"}},
       {{"ad_times_interval", 4},
        {"ad_impression_interval", 2.5},
        {"online_time", 60},
        {"ad_wait_time", 30},
        {"launch_times", "2"},
        {"position", "top"},
        {"priority", "1"}}},
      {"a text that reads as no number is 0", {{"online_time", "soon"}}, {{"online_time", 0}}},
  };
  for (const Case& c : cases) {
    storeStrategies(
        {sceneJson("SCENE_SPLASH_HOT", Json::array({strategyJson("s", 1, 1, c.condition)}))});
    const auto byName = manager().getEnabledStrategyConditionsForSceneName("SCENE_SPLASH_HOT");
    ASSERT_TRUE(byName) << c.label;
    EXPECT_TRUE(sameJson(*byName, c.expected)) << c.label << ": " << byName->dump();
    // 18 has a table name, so the lookup by number reaches the same strategy as the one by name.
    EXPECT_EQ(manager().getConditionForScene(18), byName) << c.label;
  }
  // The "level_interval" member, when the condition's own field is absent, fills the gap.
  auto condition = KVAdCondition::conditionFromDictionary({{"foo", 1}});
  // The condition is put together by hand here, so that "level_interval" sits among the additional
  // members while the condition's own field stays empty.
  ASSERT_TRUE(condition);
  // This assignment replaces the additional members as a whole, so "foo" is gone from the expected
  // result. The 4 then appears twice: copied under its own name, and as the value for
  // "ad_level_interval".
  condition->additionalConditions = Json{{"level_interval", 4}};
  KVAdStrategyResponse response;
  response.code = 200;
  KVAdSceneStrategy& scene = response.data.emplace_back();
  scene.scene_name = Json("SCENE_SPLASH_HOT");
  KVAdStrategy& strategy = scene.strategy.emplace_back();
  strategy.ad_status = 1;
  strategy.ad_cond = condition;
  manager().updateStrategiesFromResponse(response);
  EXPECT_TRUE(sameJson(*manager().getConditionForScene(18),
                       {{"level_interval", 4}, {"ad_level_interval", 4}}));
}

TEST_F(KVAdStrategyManagerTest, EnabledTestByNumber) {
  struct Case {
    const char* label;
    std::vector<int64_t> statuses;  // none: nothing stored
    bool stored;
    bool enabled;
  };
  // A single 1 anywhere turns the scene on, whatever stands beside it. Without a 1, a single 0
  // turns it off, so {0, 2} is off while {2, 3} is on.
  const std::vector<Case> cases = {
      {"nothing stored", {}, false, true},
      {"empty list", {}, true, true},
      {"one on", {1}, true, true},
      {"on and off", {0, 1}, true, true},
      {"only off", {0, 0}, true, false},
      {"neither on nor off", {2, 3}, true, true},
      {"off and another", {0, 2}, true, false},
  };
  for (const Case& c : cases) {
    Json scenes = Json::array();
    // The flag keeps apart a scene that is missing and a scene stored with an empty list; both
    // count as enabled.
    if (c.stored) {
      Json strategies = Json::array();
      for (int64_t status : c.statuses) strategies.push_back(strategyJson("s", status, 1));
      scenes.push_back(sceneJson("SCENE_INTER_LEVEL_FAIL", strategies));
    }
    storeStrategies(scenes);
    EXPECT_EQ(manager().isAdEnabledForScene(10), c.enabled) << c.label;
  }
}

TEST_F(KVAdStrategyManagerTest, AnAnswerReplacesEverythingOnlyWhenSuccessful) {
  // At first only the built-in start-up strategy is stored.
  auto initial = manager().sceneStrategies();
  ASSERT_EQ(initial.size(), 1u);
  ASSERT_TRUE(initial.count(16));
  EXPECT_EQ(initial.at(16)->strategy.at(0).strategy_id, Json("DEFAULT_SDK_CONFIG"));
  EXPECT_TRUE(logged("[AdStrategyManager] 已初始化默认SDK配置场景策略，包含 1 个策略"));

  storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 2}}),
                   enabledSceneJson("SCENE_BANNER_INIT", {{"cur_level", 4}})});
  auto stored = manager().sceneStrategies();
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_FALSE(stored.count(16)) << "the built-in start-up strategy goes too";
  EXPECT_TRUE(logged("[AdStrategyManager] 策略数据更新完成，成功加载 2/2 个场景策略"));

  manager().updateStrategiesFromResponse(std::nullopt);
  EXPECT_TRUE(logged("[AdStrategyManager] 广告策略响应为空，无法更新策略数据"));
  // The refused answer carries an empty list. Had it been taken, the store would be empty; the
  // size of 2 below shows that the code is checked before anything is replaced.
  auto refused = KVAdStrategyResponse::responseFromDictionary(
      {{"code", 500}, {"message", "busy"}, {"data", Json::array()}});
  manager().updateStrategiesFromResponse(refused);
  EXPECT_TRUE(logged("[AdStrategyManager] 广告策略接口调用失败，code: 500, message: busy"));
  EXPECT_EQ(manager().sceneStrategies().size(), 2u);
  EXPECT_EQ(manager().getConditionForScene(32), (Json{{"cur_level", 4}}));

  // A later scene of the same number replaces an earlier one.
  storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 2}}),
                   enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 5}})});
  // The later scene takes the place of the earlier one as a whole; their strategies are not
  // merged.
  EXPECT_EQ(manager().sceneStrategies().size(), 1u);
  EXPECT_EQ(manager().getConditionForScene(9), (Json{{"cur_level", 5}}));

  // A successful answer without scenes does empty the store, unlike the refused one above.
  storeStrategies(Json::array());
  EXPECT_TRUE(manager().sceneStrategies().empty());
}

TEST_F(KVAdStrategyManagerTest, TwoNamesOutsideTheTableAreKeptApart) {
  storeStrategies({enabledSceneJson("SCENE_BANNER_SHOP", {{"position", "top"}}),
                   enabledSceneJson("SCENE_NATIVE_SETTLEMENT2", {{"position", "bottom"}})});
  EXPECT_EQ(manager().getEnabledStrategyConditionsForSceneName("SCENE_BANNER_SHOP"),
            (Json{{"position", "top"}}));
  EXPECT_EQ(manager().getEnabledStrategyConditionsForSceneName("SCENE_NATIVE_SETTLEMENT2"),
            (Json{{"position", "bottom"}}));
  // A name never stored answers nothing, though it shares number 1 with both.
  EXPECT_FALSE(manager().getEnabledStrategyConditionsForSceneName("SCENE_BANNER_PAUSE"));
  EXPECT_FALSE(manager().getEnabledStrategyConditionsForSceneName(""));
  EXPECT_FALSE(manager().getEnabledStrategyConditionsForSceneName(std::nullopt));
  // Number 1 holds the one listed last; it has no table name, so no conditions by number.
  auto stored = manager().sceneStrategies();
  // One entry by number, although two strategies still answer by name: the size of this map is not
  // the number of scenes stored.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.at(1)->sceneName(), "SCENE_NATIVE_SETTLEMENT2");
  EXPECT_FALSE(manager().getConditionForScene(1));
}

TEST_F(KVAdStrategyManagerTest, StartupSwitchesComeFromTheStartupScene) {
  // The strategies of the start-up scene are merged key by key rather than one being chosen.
  // "second" has status 0 and still counts, and the strategy without conditions between them is
  // passed over.
  storeStrategies({sceneJson("SCENE_SDK_CONFIG",
                             Json::array({strategyJson("first", 1, 1,
                                                       {{"sdk_config_sdk_type", "MAX"},
                                                        {"sdk_config_new_user_day", "3"},
                                                        {"sdk_config_ismax_timeout", 7},
                                                        {"sdk_config_ismax_gate", 9},
                                                        {"inter_cooldown", "45"},
                                                        {"unrelated", "x"}}),
                                          strategyJson("no conditions", 1, 1),
                                          strategyJson("second", 0, 1,
                                                       {{"sdk_config_sdk_type", "IS"},
                                                        {"sdk_config_fb_lv_event", "1:a"},
                                                        {"versionTip", " 1,update "},
                                                        {"sdk_config_login_enabled", "no"}})}))});
  auto config = manager().currentSDKStartupConfig();
  ASSERT_TRUE(config);
  // A later strategy overwrites an earlier one, enabled or not.
  EXPECT_EQ(config->sdk_config_sdk_type, Json("IS"));
  // The second strategy does not carry this value, so the 3 of the first remains, converted from
  // text.
  EXPECT_EQ(config->sdk_config_new_user_day, 3);
  // The first spelling present wins, in the list's order, not the condition's.
  EXPECT_EQ(config->sdk_config_ismax_attr_gate, Json(9));
  // The cooldown arrives as the bare "45" and is stored in the control form "1;45".
  EXPECT_EQ(config->sdk_config_inter_time_ctl, "1;45");
  EXPECT_EQ(config->sdk_config_fb_level_event, Json("1:a"));
  // The spaces at both ends are trimmed; the text between them is kept.
  EXPECT_EQ(config->versionTip, "1,update");
  EXPECT_EQ(config->sdk_config_login_enabled, false);
  // A switch that no strategy carries is not filled in from the manager's defaults, where this one
  // is true. Those defaults replace the record as a whole when no start-up value is found.
  EXPECT_FALSE(config->sdk_config_log);
  // The position in the message counts from 0, so 1 is the second strategy.
  EXPECT_TRUE(logged("[AdStrategyManager] 策略 1 缺少additionalConditions"));

  // The read-only form leaves the switch store as it was.
  EXPECT_EQ(switches().getSDKTypeConfiguration(), "IS&MAX");
  EXPECT_TRUE(switches().isLoginEnabled());
  auto applied = manager().getSDKStartupConfig();
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->description(), config->description());
  EXPECT_EQ(switches().getSDKTypeConfiguration(), "IS");
  EXPECT_EQ(switches().getNewUserDay(), 3);
  EXPECT_FALSE(switches().isLoginEnabled());
  EXPECT_EQ(switches().getInterstitialGlobalCooldownControl(), "1;45");
  // The switch store also writes the value to user defaults.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("KVSDKConfig_SDKType"),
            "IS");
}

TEST_F(KVAdStrategyManagerTest, TheLevelEventSwitchHasTwoSpellings) {
  struct Case {
    Json condition;
    Json expected;
  };
  // When both spellings are present, "sdk_config_fb_lv_event" wins with "1:a"; the longer one is
  // used when it stands alone.
  for (const Case& c : std::vector<Case>{
           {{{"sdk_config_fb_level_event", "1:b"}}, "1:b"},
           {{{"sdk_config_fb_level_event", "1:b"}, {"sdk_config_fb_lv_event", "1:a"}}, "1:a"},
       }) {
    storeStrategies({enabledSceneJson("SCENE_SDK_CONFIG", c.condition)});
    auto config = manager().currentSDKStartupConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->sdk_config_fb_level_event, c.expected) << c.condition.dump();
  }
}

TEST_F(KVAdStrategyManagerTest, WithoutStartupValuesTheManagersDefaultsApply) {
  const auto defaults = KVAdStrategyManager::getDefaultSDKStartupConfig();
  EXPECT_EQ(defaults.sdk_config_new_user_day, 7);
  EXPECT_EQ(defaults.sdk_config_user_switch, true);
  EXPECT_EQ(defaults.sdk_config_us_privacy, false);
  EXPECT_EQ(defaults.sdk_config_sdk_type, Json("IS&MAX"));
  EXPECT_EQ(defaults.sdk_config_ismax_attr_gate, Json(5));
  EXPECT_EQ(defaults.sdk_config_fb_ctl, Json("0;2;100"));
  EXPECT_EQ(defaults.sdk_config_log, true);

  struct Case {
    const char* label;
    Json scenes;
    const char* warning;
  };
  // A null here means that nothing is stored and the built-in strategy stays, whereas an empty
  // array is an answer that removes it. The last two cases end in the same record by different
  // routes, which the warnings tell apart.
  const std::vector<Case> cases = {
      {"the built-in strategy", nullptr, nullptr},
      {"an empty answer", Json::array(), "容错检查也未找到SDK配置策略，使用默认配置"},
      {"a start-up scene without values",
       Json::array({enabledSceneJson("SCENE_SDK_CONFIG", {{"unrelated", 1}})}),
       "SDK配置场景中未找到配置参数，使用默认配置"},
  };
  for (const Case& c : cases) {
    // The restart brings back a manager holding the built-in strategy, which the preceding case
    // may have replaced.
    env.restart();
    env.log().clear();
    if (!c.scenes.is_null()) storeStrategies(c.scenes);
    auto config = manager().getSDKStartupConfig();
    ASSERT_TRUE(config) << c.label;
    EXPECT_EQ(config->description(), defaults.description()) << c.label;
    // 7 is the manager's default; the switch store's own would be 0, so this shows which of the
    // two was stored.
    EXPECT_EQ(switches().getNewUserDay(), 7) << c.label;
    EXPECT_TRUE(switches().isUserSwitchEnabled()) << c.label;
    if (c.warning) {
      EXPECT_TRUE(logged(c.warning)) << c.label;
    }
  }
  manager().applySDKStartupConfiguration();
  EXPECT_TRUE(logged("[AdStrategyManager] SDK启动配置应用完成"));
}

TEST_F(KVAdStrategyManagerTest, ApplyingNoRecordStoresTheSwitchStoresDefaults) {
  // The 7 is stored first so that the 0 afterwards proves a real overwrite: passing no record
  // resets the switches to the store's own defaults and does not leave them as they were.
  manager().applySDKStartupConfig(KVAdStrategyManager::getDefaultSDKStartupConfig());
  EXPECT_EQ(switches().getNewUserDay(), 7);
  manager().applySDKStartupConfig(std::nullopt);
  EXPECT_EQ(switches().getNewUserDay(), 0);
  EXPECT_FALSE(switches().isUserSwitchEnabled());
}

}  // namespace
}  // namespace orvane
