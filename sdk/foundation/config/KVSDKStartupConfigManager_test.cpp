/*
 * Feeds JSON answers to the shared startup-config store and checks what its getters return, what
 * it logs and what it leaves in the user defaults. The usual path is apply, which turns a JSON
 * text into a record, hands it to the store and runs the environment until idle; the getters are
 * then compared with expected values. Some tests skip the record and plant values straight in the
 * user defaults, or call the store's static helpers on raw JSON. The log grows through a test, so
 * a test that depends on a line being new, or on one being absent, clears the log first.
 */
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"

#include <gtest/gtest.h>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

// The helpers look up the store and the defaults on each call instead of keeping references, so
// they can still be used after env.restart().
class KVSDKStartupConfigManagerTest : public test::OrvaneTest {
 protected:
  KVSDKStartupConfigManager& store() { return KVSDKStartupConfigManager::sharedManager(); }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // Pending work is run first, so lines logged by queued steps are found too. The search covers
  // the log since it was last cleared, not just the latest call.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
  // Counts matching lines, not matches: the comparison adds 1 or 0 per line, so a line holding the
  // fragment twice still counts once.
  size_t count(std::string_view fragment) {
    env.runUntilIdle();
    size_t n = 0;
    for (const auto& line : env.log().lines()) n += line.find(fragment) != std::string::npos;
    return n;
  }
  // A text of "{}" makes a record with no members set, which is a different input from
  // applySDKStartupConfig(std::nullopt).
  void apply(const char* json) {
    store().applySDKStartupConfig(KVSDKStartupConfig::configFromDictionary(Json::parse(json)));
    env.runUntilIdle();
  }
  // These values hold in two states: after the defaults have been written, and while no
  // KVSDKConfig_ key is stored at all, as just after clearConfigurationCache.
  void expectDefaults() {
    EXPECT_TRUE(store().isLogEnabled());
    EXPECT_EQ(store().getNewUserDay(), 0);
    EXPECT_FALSE(store().isUserSwitchEnabled());
    EXPECT_FALSE(store().isUSPrivacyEnabled());
    EXPECT_EQ(store().getAdjustEventConfiguration(), std::nullopt);
    EXPECT_EQ(store().getSDKTypeConfiguration(), "IS&MAX");
    EXPECT_TRUE(store().isAdTrackEnabled());
    EXPECT_TRUE(store().isAdLoadTrackEnabled());
    EXPECT_EQ(store().getFacebookControlConfiguration(), "0;2;100");
    EXPECT_EQ(store().getFacebookLevelEventConfiguration(), std::nullopt);
    EXPECT_EQ(store().getFirebaseEventConfiguration(), std::nullopt);
    EXPECT_EQ(store().getISMAXAttributionGateSeconds(), 5);
    EXPECT_EQ(store().getInterstitialGlobalCooldownControl(), std::nullopt);
    // With no control stored, the cooldown is neither enabled nor globally disabled, so one flag
    // cannot be derived by negating the other.
    EXPECT_FALSE(store().isInterstitialGlobalCooldownEnabled());
    EXPECT_FALSE(store().isInterstitialGloballyDisabled());
    EXPECT_EQ(store().getInterstitialGlobalCooldownSeconds(), 0);
    EXPECT_EQ(store().getVersionTipConfiguration(), std::nullopt);
    EXPECT_FALSE(store().isVersionTipEnabled());
    EXPECT_EQ(store().getVersionTipMessage(), std::nullopt);
    EXPECT_TRUE(store().isLoginEnabled());
  }

  // Each value here differs from the one in expectDefaults, so a member that is not applied, or
  // not reset later, makes a check fail. The switches come as text, number and boolean on purpose,
  // since all three forms are accepted.
  static constexpr const char* kAnswer = R"({"sdk_config_log": "0",
      "sdk_config_new_user_day": 7, "sdk_config_user_switch": "yes", "sdk_config_us_privacy": 1,
      "sdk_config_adjust_event": "level_5:abc123;purchase:def456", "sdk_config_sdk_type": "MAX",
      "sdk_config_ad_track": false, "sdk_config_ad_load_track": "no",
      "sdk_config_fb_ctl": "1;3;40", "sdk_config_fb_lv_event": "5:fb_level_5",
      "sdk_config_firebase_event": "purchase:iap_buy", "sdk_config_ismax_attr_gate": "8",
      "sdk_config_inter_time_ctl": "1;45", "versionTip": "1,新版本已上线",
      "sdk_config_login_enabled": false})";

  void expectAnswer() {
    EXPECT_FALSE(store().isLogEnabled());
    EXPECT_EQ(store().getNewUserDay(), 7);
    EXPECT_TRUE(store().isUserSwitchEnabled());
    EXPECT_TRUE(store().isUSPrivacyEnabled());
    EXPECT_EQ(store().getAdjustEventConfiguration(), "level_5:abc123;purchase:def456");
    EXPECT_EQ(store().getSDKTypeConfiguration(), "MAX");
    EXPECT_FALSE(store().isAdTrackEnabled());
    EXPECT_FALSE(store().isAdLoadTrackEnabled());
    EXPECT_EQ(store().getFacebookControlConfiguration(), "1;3;40");
    EXPECT_EQ(store().getFacebookLevelEventConfiguration(), "5:fb_level_5");
    EXPECT_EQ(store().getFirebaseEventConfiguration(), "purchase:iap_buy");
    EXPECT_EQ(store().getISMAXAttributionGateSeconds(), 8);
    // The control is "switch;seconds": "1;45" gives an enabled cooldown of 45 seconds.
    EXPECT_EQ(store().getInterstitialGlobalCooldownControl(), "1;45");
    EXPECT_TRUE(store().isInterstitialGlobalCooldownEnabled());
    EXPECT_EQ(store().getInterstitialGlobalCooldownSeconds(), 45);
    // The tip text is split at its comma: "1" is the switch and the rest is the message.
    EXPECT_TRUE(store().isVersionTipEnabled());
    EXPECT_EQ(store().getVersionTipMessage(), "新版本已上线");
    EXPECT_FALSE(store().isLoginEnabled());
  }
};

TEST_F(KVSDKStartupConfigManagerTest, FirstLaunchWritesAndReadsTheDefaults) {
  // Checked before the environment is run, so the first getter call must already give the
  // defaults, whatever work is still pending.
  expectDefaults();
  env.runUntilIdle();
  EXPECT_TRUE(logged("[SDK_INIT] [KVSDKStartupConfigManager] 初始化默认配置完成"));
  EXPECT_EQ(defaults().objectForKey("KVSDKConfig_Initialized"), Json(true));
  EXPECT_EQ(defaults().objectForKey("KVSDKConfig_SDKType"), Json("IS&MAX"));
  EXPECT_EQ(defaults().objectForKey("KVSDKConfig_ISMAXAttrGate"), Json(5));
  // The login switch is not written by the defaults; it reads YES while absent.
  EXPECT_EQ(defaults().objectForKey("KVSDKConfig_LoginEnabled"), std::nullopt);
}

TEST_F(KVSDKStartupConfigManagerTest, AppliesAnAnswerAndKeepsItAcrossARestart) {
  store();
  env.runUntilIdle();
  // Drops the first-launch line logged when the store was made. The zero count after the restart
  // then fails if the defaults are written a second time.
  env.log().clear();
  apply(kAnswer);
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 开始应用SDK启动配置"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] SDK类型配置已设置: MAX"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] SDK启动配置应用完成"));
  expectAnswer();

  // After the restart the values have to come back from the user defaults, since nothing applies
  // the answer again.
  env.restart();
  expectAnswer();
  EXPECT_EQ(count("初始化默认配置完成"), 0u);  // not a first launch any more
}

TEST_F(KVSDKStartupConfigManagerTest, StepsRunInRecordOrder) {
  store();
  env.runUntilIdle();
  env.log().clear();
  apply(kAnswer);
  const char* steps[] = {"开始应用SDK启动配置",
                         "日志开关已设置: NO",
                         "新用户天数已设置: 7",
                         "用户开关已设置: YES",
                         "US隐私开关已设置: YES",
                         "Adjust事件配置已设置",
                         "SDK类型配置已设置: MAX",
                         "广告追踪开关已设置: NO",
                         "广告加载追踪开关已设置: NO",
                         "Facebook控制配置已设置: 1;3;40",
                         "Facebook等级事件配置已设置",
                         "Firebase事件配置已设置",
                         "IS&MAX归因门限已设置: 8秒",
                         "插屏全局冷却配置已设置: 1;45",
                         "版本提示配置已设置: 1,新版本已上线",
                         "登录开关已设置: NO",
                         "SDK启动配置应用完成"};
  auto lines = env.log().lines();
  // The search position moves forward and is not reset between steps, so a step logged before its
  // predecessor is not found and the position runs to the end. The steps after it then fail as
  // well, so the first failure message names the step to look at.
  size_t at = 0;
  for (const char* step : steps) {
    while (at < lines.size() && lines[at].find(step) == std::string::npos) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << step;
  }
}

TEST_F(KVSDKStartupConfigManagerTest, NoRecordAppliesTheDefaults) {
  apply(kAnswer);
  // Starting from kAnswer each time means that a call which leaves even one old value in place is
  // caught by expectDefaults.
  store().applySDKStartupConfig(std::nullopt);
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 配置对象为空，应用默认配置"));
  expectDefaults();

  apply(kAnswer);
  store().applyDefaultSDKStartupConfig();
  expectDefaults();
  // An empty answer stores the defaults too.
  apply(kAnswer);
  // Members absent from a record are stored as their defaults; they do not keep the value of the
  // previous answer.
  apply("{}");
  expectDefaults();
}

TEST_F(KVSDKStartupConfigManagerTest, SDKType) {
  // The match is exact. "max" fails on case, "MAX&IS" on order, and the number and the array on
  // kind; each falls back to "IS&MAX" and is reported in the log.
  struct Case {
    const char* value;
    const char* stored;
    bool invalid;
  } cases[] = {
      {"\"IS\"", "IS", false},     {"\"MAX\"", "MAX", false},      {"\"IS&MAX\"", "IS&MAX", false},
      {"\"max\"", "IS&MAX", true}, {"\"MAX&IS\"", "IS&MAX", true}, {"\"\"", "IS&MAX", true},
      {"3", "IS&MAX", true},       {"[\"IS\"]", "IS&MAX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Without this, the line logged for "max" would satisfy the check for the invalid values after
    // it.
    env.log().clear();
    apply((std::string(R"({"sdk_config_sdk_type": )") + c.value + "}").c_str());
    EXPECT_EQ(store().getSDKTypeConfiguration(), c.stored);
    EXPECT_EQ(logged("无效的SDK类型"), c.invalid);
  }
  // The log still holds the last case, whose array is written into the message as JSON text.
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 无效的SDK类型: [\"IS\"]，使用默认值: IS&MAX"));
  // A value changed behind the store's back still reads as a known type.
  defaults().setString("Max", "KVSDKConfig_SDKType");
  EXPECT_EQ(store().getSDKTypeConfiguration(), "IS&MAX");
}

TEST_F(KVSDKStartupConfigManagerTest, AttributionGate) {
  // The accepted range is 3 to 10, both ends included. A value outside it is replaced by 5, not
  // moved to the nearest end: 2 gives 5, not 3. Text must be a number as a whole apart from outer
  // spaces, so " 4 " gives 4 but "4s" gives 5, and "1e400" is too large for a double.
  struct Case {
    const char* value;
    double seconds;
  } cases[] = {
      {"2", 5},
      {"11", 5},
      {"3", 3},
      {"10", 10},
      {"7.5", 7.5},
      {"\"8\"", 8},
      {"\" 4 \"", 4},
      {"\"4s\"", 5},
      {"\"abc\"", 5},
      {"-1", 5},
      {"{\"seconds\": 7}", 7},
      {"{\"value\": \"6\"}", 6},
      {"{\"startup\": 4, \"seconds\": 9}", 4},
      {"{\"other\": 4}", 5},
      {"{\"timeout\": []}", 5},
      {"[]", 5},
      {"null", 5},
      {"\"1e400\"", 5},
  };
  // A dictionary is searched by key name, not by position or size: with both "startup" 4 and
  // "seconds" 9 the result is 4. Unknown keys, or a known key holding an array, lead to 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    apply((std::string(R"({"sdk_config_ismax_attr_gate": )") + c.value + "}").c_str());
    EXPECT_EQ(store().getISMAXAttributionGateSeconds(), c.seconds);
  }
  EXPECT_EQ(KVSDKStartupConfigManager::attributionGateSeconds(Json::parse("{\"default\": 9}")), 9);
  // The helper itself reports unreadable input as no value; the fallback of 5 seen above comes
  // from the store.
  EXPECT_EQ(KVSDKStartupConfigManager::attributionGateSeconds(Json("x")), std::nullopt);
}

TEST_F(KVSDKStartupConfigManagerTest, InterstitialCooldown) {
  // Both flags come from the first part of the control: "1" means enabled, "0" means disabled, and
  // "2" is neither. Seconds that are not a number or are negative read as 0, yet the stored text
  // stays as it was, as "1;x" and "2;-5" show.
  struct Case {
    const char* value;
    std::optional<std::string> control;
    bool enabled;
    bool disabled;
    double seconds;
  } cases[] = {
      {"\"1;30\"", "1;30", true, false, 30},
      {"\"30\"", "1;30", true, false, 30},
      {"\"0\"", "0;0", false, true, 0},
      {"{\"switch\": 0, \"seconds\": 20}", "0;20", false, true, 20},
      {"12.5", "1;12.5", true, false, 12.5},
      {"\"1;x\"", "1;x", true, false, 0},
      {"\"2;-5\"", "2;-5", false, false, 0},
      {"\"abc\"", std::nullopt, false, false, 0},
  };
  // A lone number is taken as seconds, and its sign sets the switch: 12.5 becomes "1;12.5", while
  // "0" becomes "0;0".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    apply((std::string(R"({"sdk_config_inter_time_ctl": )") + c.value + "}").c_str());
    EXPECT_EQ(store().getInterstitialGlobalCooldownControl(), c.control);
    EXPECT_EQ(store().isInterstitialGlobalCooldownEnabled(), c.enabled);
    EXPECT_EQ(store().isInterstitialGloballyDisabled(), c.disabled);
    EXPECT_EQ(store().getInterstitialGlobalCooldownSeconds(), c.seconds);
  }
  // "abc" yields no control, and that removes the "2;-5" stored by the case before it instead of
  // leaving it in force.
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 插屏全局冷却配置已清除"));

  // These go to the static helper directly, without a record in between. An array of two is switch
  // and seconds, and an array of one is seconds with the switch on, so [45] gives "1;45". One
  // element that is null or an array makes the whole result none.
  struct Raw {
    const char* value;
    std::optional<std::string> control;
  } raw[] = {
      {"[1, 30]", "1;30"},
      {"[\"0\", 0]", "0;0"},
      {"[45]", "1;45"},
      {"[\"45\"]", "1;45"},
      {"[]", std::nullopt},
      {"[[1], 2]", std::nullopt},
      {"[1, null]", std::nullopt},
      {"\"1|30\"", "1;30"},
      {"{\"enabled\": 1, \"cooldown\": 9}", "1;9"},
      {"null", std::nullopt},
  };
  for (const Raw& r : raw) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(KVSDKStartupConfigManager::normalizedInterstitialCooldown(Json::parse(r.value)),
              r.control);
  }
}

TEST_F(KVSDKStartupConfigManagerTest, VersionTip) {
  // The split is at the first comma, ASCII or full-width, and later commas stay in the message.
  // Both parts are trimmed, so " true , 更新 " is on with "更新". An empty message reads as none, and
  // a bare number such as 3 is a switch without a message.
  struct Case {
    const char* value;
    bool enabled;
    std::optional<std::string> message;
  } cases[] = {
      {"\"1,新版本已上线\"", true, "新版本已上线"},
      {"\"1，全角逗号, 也可以\"", true, "全角逗号, 也可以"},
      {"\"0,暂不提示\"", false, "暂不提示"},
      {"\" true , 更新 \"", true, "更新"},
      {"\"1\"", true, std::nullopt},
      {"\"1,\"", true, std::nullopt},
      {"\"  \"", false, std::nullopt},
      {"3", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    apply((std::string(R"({"versionTip": )") + c.value + "}").c_str());
    EXPECT_EQ(store().isVersionTipEnabled(), c.enabled);
    // The message is returned whatever the switch says, as "0,暂不提示" shows, so a caller has to look
    // at isVersionTipEnabled as well.
    EXPECT_EQ(store().getVersionTipMessage(), c.message);
  }
}

TEST_F(KVSDKStartupConfigManagerTest, EventMappings) {
  store();
  env.runUntilIdle();
  env.log().clear();
  apply(R"({"sdk_config_adjust_event": " a:t1; b : t2 ;bad;:x;c:;;",
            "sdk_config_fb_level_event": "5:fb_5;10:fb_10"})");
  // The text is cut at semicolons and each entry trimmed around its colon. "bad" has no colon,
  // ":x" no name and "c:" no value, so they are dropped along with the blank entries, and the two
  // good ones are joined again.
  EXPECT_EQ(store().getAdjustEventConfiguration(), "a:t1;b:t2");
  EXPECT_EQ(store().getFacebookLevelEventConfiguration(), "5:fb_5;10:fb_10");
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Adjust事件映射: a -> t1"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Adjust事件映射: b -> t2"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Adjust事件映射格式无效，已忽略: bad"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Adjust事件映射格式无效，已忽略: :x"));
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Facebook等级事件映射: 10 -> fb_10"));

  // Text that leaves no entry and values that are not text have the same effect: the stored
  // mapping is removed.
  struct Case {
    const char* value;
  } cleared[] = {{"\"\""}, {"\"  ;  \""}, {"{\"a\": \"b\"}"}, {"null"}};
  for (const Case& c : cleared) {
    SCOPED_TRACE(c.value);
    // Gives each case a mapping to remove. The log is cleared only afterwards, so the line found
    // below belongs to this case.
    apply(kAnswer);
    env.log().clear();
    apply((std::string(R"({"sdk_config_adjust_event": )") + c.value + "}").c_str());
    EXPECT_EQ(store().getAdjustEventConfiguration(), std::nullopt);
    EXPECT_TRUE(logged("[KVSDKStartupConfigManager] Adjust事件配置已清除"));
  }
}

TEST_F(KVSDKStartupConfigManagerTest, ResetKeepsTheLoginSwitch) {
  apply(kAnswer);
  env.log().clear();
  store().resetToDefaultConfiguration();
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 重置所有配置为默认值"));
  // applyDefaultSDKStartupConfig turns login back on, but this reset leaves the value that kAnswer
  // stored.
  EXPECT_FALSE(store().isLoginEnabled());
  EXPECT_EQ(store().getSDKTypeConfiguration(), "IS&MAX");
  EXPECT_EQ(store().getAdjustEventConfiguration(), std::nullopt);
  EXPECT_EQ(store().getVersionTipConfiguration(), std::nullopt);
  EXPECT_TRUE(store().isLogEnabled());
}

TEST_F(KVSDKStartupConfigManagerTest, ClearingStartsOverAtTheNextLaunch) {
  apply(kAnswer);
  store().clearConfigurationCache();
  EXPECT_TRUE(logged("[KVSDKStartupConfigManager] 清除所有配置缓存"));
  env.runUntilIdle();
  // Kept in a local because items() refers to the object it is called on, which has to outlive the
  // loop.
  Json stored = defaults().dictionaryRepresentation();
  for (const auto& [key, value] : stored.items()) {
    EXPECT_FALSE(key.starts_with("KVSDKConfig_")) << key;
  }
  expectDefaults();

  env.restart();
  // Cleared before store() makes the new instance, so the single line counted below comes from
  // this launch.
  env.log().clear();
  store();
  EXPECT_EQ(count("初始化默认配置完成"), 1u);
  expectDefaults();
}

TEST_F(KVSDKStartupConfigManagerTest, StoredValuesOfTheWrongKindReadAsDefaults) {
  // The store is made and left idle first, so its first-launch writes cannot overwrite the values
  // planted below.
  store();
  env.runUntilIdle();
  // Each planted value has a kind its getter cannot use: an array for a number, a dictionary for a
  // text, and a text without digits for a day count.
  defaults().setObject(Json::array(), "KVSDKConfig_ISMAXAttrGate");
  defaults().setObject(Json::object(), "KVSDKConfig_FacebookControl");
  defaults().setObject(Json("x"), "KVSDKConfig_NewUserDay");
  EXPECT_EQ(store().getISMAXAttributionGateSeconds(), 5);
  EXPECT_EQ(store().getFacebookControlConfiguration(), "0;2;100");
  EXPECT_EQ(store().getNewUserDay(), 0);
}

}  // namespace
}  // namespace orvane
