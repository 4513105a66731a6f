#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/ads/ironsource/OVInterstitialManager.h"
#include "sdk/ads/max/OrvaneMAXBannerManager.h"
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "sdk/ads/scenes/OVBannerStrategyParser.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/EventsTestSupport.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::max::MaxSandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;

// One constant serves both the configuration document and the direct call that configures Adjust,
// so the two cannot disagree.
constexpr const char* kAdjustToken = "app7tok3n9adjust42";

// The game's level calls with every sink of the level events in place: the in-house pipeline
// against the local event server, ThinkingData, Adjust, Firebase, the MAX event service, and a
// Facebook manager found by name that notes the levels it is asked to track.
class UserScenesTest : public test::EventPipelineTest {
 protected:
  // The order matters: both files must be on disk before launch() makes the facade, the
  // ThinkingData classes must be registered before thinkingConfig() runs, and the recorder is
  // cleared last so that events of the startup itself are not counted by a test.
  void SetUp() override {
    EventPipelineTest::SetUp();
    // The configuration lives in the bundle, where the facade looks for it too.
    configPath_ = env.dataDirectory() / "bundle" / "sdk_config_mediation.json";
    std::ofstream(env.dataDirectory() / "bundle" / "GoogleService-Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PROJECT_ID</key>"
           "<string>orvane-test</string></dict></plist>";
    Json document = {
        {"sdk_version", "1.2.3"},
        {"sdk_app_id", "app-77"},
        {"event_auth_token", test::kConfigToken},
        {"ta_config", {{"app_id", "ta-app-1"}, {"server_url", "https://ta.example.test"}}},
        {"adjust_config", {{"app_token", kAdjustToken}}}};
    // adConfig is null unless a derived fixture fills it before calling this SetUp; a value set
    // later would not reach the written file.
    if (!adConfig.is_null()) document["ad_config"] = adConfig;
    std::ofstream(configPath_, std::ios::trunc) << document.dump();
    launch();
    platform::vendors::thinkingdata::registerClasses(platform::ClassRegistry::shared());
    OVThinkingManager::sharedManager().thinkingConfig();
    ASSERT_TRUE(OVThinkingManager::sharedManager().isThinkingSDKStarted());
    OVAdjustManager::sharedManager().configureWithAppToken(kAdjustToken);
    OVFirebaseManager::shareFirebaseManager().initializeFirebaseIfNeeded();
    // Level 5 is the one level mapped for Adjust and Firebase. A win of 5 is therefore expected as
    // "tokWin5" and "level_win_5", while a win of 6 must leave both services without an event.
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(
        KVSDKStartupConfig::configFromDictionary(
            {{"sdk_config_adjust_event", "level_win_5:tokWin5"},
             {"sdk_config_firebase_event", "level_win:5"}}));
    installFacebook();
    env.runUntilIdle();
    ThinkingDataSandbox::recorder().clear();
  }

  // The configuration loaded and the facade made, with logging on.
  void launch() {
    // Kept apart from SetUp because tests that call env.restart() need to repeat this part, with
    // logging switched on again for those that read the log.
    startProcess();
    facade();
    KVLogUtils::enableLog(true);
    env.runUntilIdle();
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }

  void installFacebook() {
    // The handler captures its own shared pointer to the list, so it can be called however long
    // the registry keeps it, and the test still sees the levels through the member.
    auto levels = facebookLevels;
    platform::ClassRegistry::shared().registerClass(
        "OVFacebookManager",
        {{"+trackConfiguredLevelWinEvent:", [levels](const std::vector<Json>& arguments) {
            levels->push_back(arguments.at(0).get<int64_t>());
            // The answer is false but present. SetUserScene's code looks at whether there was an
            // answer and not at its value, so no "unavailable" warning follows from it.
            return Json(false);
          }}});
  }

  // The scene call, then what it posted.
  void play(const std::string& scene, int64_t level, const Json& properties = nullptr) {
    // Draining the queue runs the posted interstitial trigger and the posted show or hide of the
    // banner. Tests that must look at the state between the call and that work call SetUserScene
    // directly.
    OrvaneSDKPublic::SetUserScene(scene, level, properties);
    env.runUntilIdle();
  }

  // The events ThinkingData was asked to track, in order, with their own properties (the super
  // properties aside).
  static std::vector<ThinkingDataSandbox::Event> thinkingEvents() {
    // Built anew from the recorder on each call, so the result is a copy that later scene calls do
    // not change.
    std::vector<ThinkingDataSandbox::Event> events;
    for (const auto& call : ThinkingDataSandbox::recorder().callsNamed("track")) {
      events.push_back(
          {call.arguments["eventName"].get<std::string>(), call.arguments["properties"]});
    }
    return events;
  }
  static std::vector<std::string> thinkingNames() {
    std::vector<std::string> names;
    for (const auto& event : thinkingEvents()) names.push_back(event.name);
    return names;
  }
  static Json lastThinkingProperties() {
    const auto events = thinkingEvents();
    // With nothing tracked the result is a null value, which avoids calling back() on an empty
    // vector and lets the expectation fail normally.
    return events.empty() ? Json() : events.back().properties;
  }

  // The in-house events waiting in the pipeline (it is not ready unless a test makes it so).
  static std::vector<KVEventPayload> inHouse(const std::string& name) {
    std::vector<KVEventPayload> found;
    // Looks at the pending events of a snapshot. Tests that call makeReady() have their events
    // sent, so they read the bodies the server received instead.
    for (auto& event : manager().snapshot().pending) {
      if (event.eventName == name) found.push_back(event);
    }
    return found;
  }
  static std::vector<std::string> inHouseLevelNames() {
    std::vector<std::string> names;
    for (auto& event : manager().snapshot().pending) {
      // rfind with position 0 can match at the very beginning alone, which makes it a prefix test.
      // Pending events of other kinds are thereby left out of the comparison.
      if (event.eventName.rfind("level_", 0) == 0) names.push_back(event.eventName);
    }
    return names;
  }
  static Json lastInHouse(const std::string& name) {
    const auto events = inHouse(name);
    // These attributes carry the names the facade passes, such as "level_time"; the bodies at the
    // event server name the same value "levelTime".
    return events.empty() ? Json() : events.back().rawAttributes;
  }

  static std::vector<std::string> adjustTokens() {
    std::vector<std::string> tokens;
    for (const auto& event : AdjustSandbox::trackedEvents()) tokens.push_back(event.eventToken);
    return tokens;
  }
  static std::vector<std::string> firebaseNames() {
    std::vector<std::string> names;
    for (const auto& event : FirebaseSandbox::events()) names.push_back(event.name);
    return names;
  }

  // What came after the first `from` items.
  template <class T>
  static std::vector<T> since(const std::vector<T>& all, size_t from) {
    // The start is capped at the size, so a list shorter than expected gives an empty result and
    // not an iterator past the end: with 3 items and from = 5, the range begins and ends at 3.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  Json adConfig;  // the configuration's "ad_config", when a test sets one before SetUp
  std::shared_ptr<std::vector<int64_t>> facebookLevels = std::make_shared<std::vector<int64_t>>();
};

TEST_F(UserScenesTest, ALevelPlayedFromStartToWinReachesEverySink) {
  // With the three level events marked immediate, both are expected to arrive although two events
  // are far from a batch of 15 and just 12 of the 30 seconds pass.
  makeReady({{"immediateEventNames", {"level_start", "level_win", "level_lose"}},
             {"periodSeconds", 30},
             {"batchSize", 15}});
  // The clock moves when the test advances it, so this reading equals the one SetUserScene takes
  // and the stored times can be compared exactly.
  const double start = platform::Clock::nowSeconds();
  play("USER_LEVEL_START", 5);
  settle();

  EXPECT_TRUE(defaults().boolForKey("OVInterstitialInLevel"));
  EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 5);
  // SetUserScene reads the clock once per call, so the behaviour time and the level start time
  // hold the very same value after a start.
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVInterstitialLastBehaviorTime"), start);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVLevelStartTime"), start);
  EXPECT_EQ(defaults().integerForKey("OVLevelStartLevel"), 5);
  EXPECT_EQ(OVBannerSceneManager::sharedManager().getCurrentLevel(), 5);

  advanceSeconds(12);
  play("USER_LEVEL_WIN", 5);
  ASSERT_TRUE(waitForAdds(2));

  // The event server.
  std::vector<Json> sent;
  // Events are collected across all bodies, so the check does not depend on how they were grouped.
  // The size is asserted before the elements are indexed.
  for (const auto& body : addBodies()) {
    for (const auto& event : body["events"]) sent.push_back(event);
  }
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["eventName"], "level_start");
  EXPECT_EQ(sent[0]["levelId"], 5);
  // The start event is built from the level alone. The zero time that ThinkingData gets for a
  // start is not passed on to the in-house event.
  EXPECT_FALSE(sent[0].contains("levelTime"));
  EXPECT_EQ(sent[1]["eventName"], "level_win");
  EXPECT_EQ(sent[1]["levelId"], 5);
  EXPECT_EQ(sent[1]["levelTime"], 12);
  // Progress is a parameter of the lose event; a win is sent with its level and its time.
  EXPECT_FALSE(sent[1].contains("levelProgress"));

  // ThinkingData, under the normalised names, with the measured time as seconds.
  const auto tracked = thinkingEvents();
  ASSERT_EQ(thinkingNames(), (std::vector<std::string>{"SDK_Level_Start", "SDK_Level_Win"}));
  EXPECT_EQ(tracked[0].properties["level"], 5);
  EXPECT_EQ(tracked[0].properties["w_level_id"], 5);
  EXPECT_EQ(tracked[0].properties["w_level_time"], 0);
  // The measured time is a difference of two doubles and stays one for ThinkingData, whereas the
  // in-house event and MAX get it cut to whole seconds: 12.0 here, 12 there.
  EXPECT_TRUE(tracked[1].properties["w_level_time"].is_number_float());
  EXPECT_DOUBLE_EQ(tracked[1].properties["w_level_time"].get<double>(), 12.0);
  EXPECT_EQ(OVThinkingManager::sharedManager().commonEventProperties()["w_level_id"], 5);

  // Adjust, Firebase and Facebook hear the win only; MAX both.
  EXPECT_EQ(adjustTokens(), std::vector<std::string>{"tokWin5"});
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"level_win_5"});
  EXPECT_EQ(*facebookLevels, std::vector<int64_t>{5});
  // MAX receives the win under "level_complete", unlike the in-house "level_win", with the same
  // level and time.
  EXPECT_EQ(MaxSandbox::trackedEvents(),
            (std::vector<Json>{{{"name", "level_start"}, {"parameters", {{"level_id", 5}}}},
                               {{"name", "level_complete"},
                                {"parameters", {{"level_id", 5}, {"level_time", 12}}}}}));

  // The level keys after the win.
  EXPECT_FALSE(defaults().boolForKey("OVInterstitialInLevel"));
  // boolForKey would also read false for an absent key, so this line shows that the win stored
  // false and did not remove the key.
  EXPECT_TRUE(defaults().objectForKey("OVInterstitialInLevel"));
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVInterstitialLastBehaviorTime"), start + 12);
  // The win leaves the start in place. A second win of level 5 three seconds later would thus be
  // measured from the same start, as 15 seconds.
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVLevelStartTime"), start);
  EXPECT_EQ(defaults().integerForKey("OVLevelStartLevel"), 5);
}

// The text is parsed to a dictionary before it is merged, so its keys take the same path as those
// of a dictionary.
TEST_F(UserScenesTest, ALostLevelWithPropertiesAsJsonText) {
  makeReady({{"immediateEventNames", {"level_start", "level_win", "level_lose"}},
             {"periodSeconds", 30},
             {"batchSize", 15}});
  // The given time of 2 is kept because a start writes its zero only when the caller gave no
  // "w_level_time". At the loss the given 3 is overwritten, since the stored start is of the same
  // level 7.
  play("USER_LEVEL_START", 7, R"({"w_level_time": 2, "mode": "hard"})");
  advanceSeconds(30);
  play("USER_LEVEL_LOSE", 7, R"({"level_progress": 150, "w_level_time": 3, "mode": "hard"})");
  ASSERT_TRUE(waitForAdds(2));

  std::vector<Json> sent;
  for (const auto& body : addBodies()) {
    for (const auto& event : body["events"]) sent.push_back(event);
  }
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["eventName"], "level_lose");
  EXPECT_EQ(sent[1]["levelId"], 7);
  EXPECT_EQ(sent[1]["levelTime"], 30) << "the measured time wins over the given one";
  // The given 150 is clamped to 0…100 for the in-house event; the properties sent to ThinkingData
  // are not changed by that clamp.
  EXPECT_EQ(sent[1]["levelProgress"], 100);

  const auto tracked = thinkingEvents();
  ASSERT_EQ(thinkingNames(), (std::vector<std::string>{"SDK_Level_Start", "SDK_Level_Lose"}));
  EXPECT_EQ(tracked[0].properties["w_level_time"], 2) << "a start keeps a given time";
  EXPECT_EQ(tracked[0].properties["mode"], "hard");
  const Json& lost = tracked[1].properties;
  EXPECT_EQ(lost["level_progress"], 150) << "the caller's value as given";
  // The caller used "level_progress", so "w_level_progress" was absent and gets its default 0. The
  // progress was read before that default was written, which is why the in-house event still has
  // 100.
  EXPECT_EQ(lost["w_level_progress"], 0);
  EXPECT_DOUBLE_EQ(lost["w_level_time"].get<double>(), 30.0);
  EXPECT_EQ(lost["mode"], "hard");

  EXPECT_TRUE(adjustTokens().empty());
  EXPECT_TRUE(firebaseNames().empty());
  EXPECT_TRUE(facebookLevels->empty());
  EXPECT_EQ(MaxSandbox::trackedEvents(),
            (std::vector<Json>{{{"name", "level_start"}, {"parameters", {{"level_id", 7}}}}}));
  EXPECT_FALSE(defaults().boolForKey("OVInterstitialInLevel"));
  EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 7);
}

// Each scene is played twice, with the flag first true and then false. A single starting value
// could not tell a flag that was set from one that was left as it was.
TEST_F(UserScenesTest, EachSceneHasItsEventsAndInLevelFlag) {
  struct Case {
    std::string scene;
    std::string thinkingName;
    std::vector<std::string> inHouse;
    std::vector<std::string> max;
    std::optional<bool> inLevel;  // none: left as it was
  };
  // Standard scenes are accepted by either name and tracked by their SDK name. Matching is
  // case-sensitive, so "user_level_start" counts as a custom scene: it is tracked as written,
  // sends no level event and does not touch the flag.
  const std::vector<Case> cases = {
      {"USER_LEVEL_START", "SDK_Level_Start", {"level_start"}, {"level_start"}, true},
      {"SDK_Level_Start", "SDK_Level_Start", {"level_start"}, {"level_start"}, true},
      {"USER_LEVEL_WIN", "SDK_Level_Win", {"level_win"}, {"level_complete"}, false},
      {"SDK_Level_Win", "SDK_Level_Win", {"level_win"}, {"level_complete"}, false},
      {"USER_LEVEL_LOSE", "SDK_Level_Lose", {"level_lose"}, {}, false},
      {"USER_LEVEL_EXIT", "SDK_Level_Exit", {}, {}, false},
      {"SDK_Level_Exit", "SDK_Level_Exit", {}, {}, false},
      {"USER_LEVEL_TIPS", "SDK_Level_Tips", {}, {}, std::nullopt},
      {"USER_LEVEL_SKIP", "SDK_Level_Skip", {}, {}, std::nullopt},
      {"USER_LEVEL_RETRY", "SDK_Level_Retry", {}, {}, std::nullopt},
      {"SCENE_INTER_LEVEL_WIN", "SCENE_INTER_LEVEL_WIN", {}, {}, std::nullopt},
      {"MY_SHOP_SCENE", "MY_SHOP_SCENE", {}, {}, std::nullopt},
      {"user_level_start", "user_level_start", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    for (const bool before : {true, false}) {
      SCOPED_TRACE(c.scene + (before ? " in a level" : " outside a level"));
      // The recorders hold the events of the earlier runs too, 26 in all over 13 scenes and two
      // flag values, so the sizes before the call mark where this run's events begin.
      const size_t thinking = thinkingNames().size();
      const size_t inHouse = inHouseLevelNames().size();
      const size_t max = MaxSandbox::trackedEvents().size();
      defaults().setBool(before, "OVInterstitialInLevel");

      play(c.scene, 3);
      EXPECT_EQ(since(thinkingNames(), thinking), std::vector<std::string>{c.thinkingName});
      EXPECT_EQ(since(inHouseLevelNames(), inHouse), c.inHouse);
      std::vector<std::string> maxNames;
      for (const auto& event : since(MaxSandbox::trackedEvents(), max)) {
        maxNames.push_back(event["name"]);
      }
      EXPECT_EQ(maxNames, c.max);
      // A case without a flag expects the value set just before the call.
      EXPECT_EQ(defaults().boolForKey("OVInterstitialInLevel"), c.inLevel.value_or(before));
    }
  }
}

// The level is stored before the scene name is looked at, so it changes even here. The empty name
// then triggers no interstitial, matches no level event, and is turned down by the ThinkingData
// manager with the logged message.
TEST_F(UserScenesTest, AnEmptySceneKeepsTheLevelAndTracksNothing) {
  play("", 6);
  EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 6);
  EXPECT_TRUE(thinkingNames().empty());
  EXPECT_TRUE(env.log().contains("[TA] Event key cannot be nil or empty"));
  EXPECT_TRUE(inHouseLevelNames().empty());
  // This text is logged when an interstitial is asked for by scene, so its absence shows that no
  // trigger was posted.
  EXPECT_FALSE(env.log().contains("按场景展示插屏"));
}

TEST_F(UserScenesTest, InterstitialScenesRetriesAndCustomScenesTriggerAnInterstitial) {
  struct Case {
    std::string scene;
    std::optional<std::string> trigger;
  };
  // Both names of a retry are turned into the retry interstitial scene, while a custom name is
  // passed on unchanged. The interstitial scenes added next trigger under their own names.
  std::vector<Case> cases = {
      {"USER_LEVEL_RETRY", "SCENE_INTER_LEVEL_RETRY"},
      {"SDK_Level_Retry", "SCENE_INTER_LEVEL_RETRY"},
      {"MY_SHOP_SCENE", "MY_SHOP_SCENE"},
      {"", std::nullopt},
  };
  for (const char* scene :
       {"SCENE_INTER_LEVEL_WIN", "SCENE_INTER_LEVEL_FAIL", "SCENE_INTER_LEVEL_RETRY",
        "SCENE_INTER_PLAY_TIME", "SCENE_INTER_ONPLAY", "SCENE_INTER_LEVEL_WAIT"}) {
    cases.push_back({scene, scene});
  }
  // These normalise to a standard scene other than a retry, so they trigger nothing by themselves;
  // the game asks for the win interstitial with a separate scene call.
  for (const char* scene :
       {"USER_LEVEL_START", "USER_LEVEL_WIN", "USER_LEVEL_LOSE", "USER_LEVEL_TIPS",
        "USER_LEVEL_SKIP", "USER_LEVEL_EXIT", "SDK_Level_Start", "SDK_Level_Win", "SDK_Level_Lose",
        "SDK_Level_Tips", "SDK_Level_Skip", "SDK_Level_Exit"}) {
    cases.push_back({scene, std::nullopt});
  }
  // With no service the facade refuses each show to the delegate, naming the scene it was asked.
  const auto delegate = std::make_shared<test::MaxAdDelegateRecorder>();
  facade().setAdDelegate(delegate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    delegate->calls.clear();
    // Called directly and not through play(), because the next check needs the moment before the
    // queue has run.
    OrvaneSDKPublic::SetUserScene(c.scene, 8, nullptr);
    // Posted: nothing yet, and the level stored again just before the show.
    EXPECT_TRUE(delegate->calls.empty());
    // A different level is written between the call and its posted work. A trigger captured level
    // 8 and puts it back; without a trigger nothing rewrites the key and the 1 remains.
    defaults().setInteger(1, "OVInterstitialCurrentLevel");
    env.runUntilIdle();
    if (c.trigger) {
      EXPECT_EQ(delegate->names(),
                std::vector<std::string>{"didFailToShowInterstitial " + *c.trigger});
      EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 8);
    } else {
      EXPECT_TRUE(delegate->calls.empty());
      EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 1);
    }
  }
}

TEST_F(UserScenesTest, TheWinOfALevelGoesToFacebookAdjustAndFirebaseByItsNumber) {
  play("USER_LEVEL_WIN", 5);
  play("USER_LEVEL_WIN", 6);
  play("USER_LEVEL_LOSE", 5);
  EXPECT_EQ(*facebookLevels, (std::vector<int64_t>{5, 6}));
  // Wins of 5 and 6 have been played, and the loss of 5 must not count as a win, so one mapped
  // event is expected.
  EXPECT_EQ(adjustTokens(), std::vector<std::string>{"tokWin5"}) << "only level 5 is mapped";
  EXPECT_EQ(firebaseNames(), std::vector<std::string>{"level_win_5"});

  // Without the Facebook manager the win is still reported everywhere else.
  platform::ClassRegistry::shared().clear();
  // The cleared registry no longer finds the Facebook manager, so that list stays at two. Adjust
  // gets its second token for level 5, and the in-house count becomes three for the wins of 5, 6
  // and 5.
  play("USER_LEVEL_WIN", 5);
  EXPECT_TRUE(env.log().contains(
      "[UserScene] OVFacebookManager unavailable, Facebook level-win event skipped: level=5"));
  EXPECT_EQ(facebookLevels->size(), 2u);
  EXPECT_EQ(adjustTokens().size(), 2u);
  EXPECT_EQ(inHouse("level_win").size(), 3u);
}

TEST_F(UserScenesTest, TheLevelTimeIsMeasuredFromTheStartOfTheSameLevel) {
  struct Case {
    const char* label;
    std::optional<int64_t> startedLevel;  // none: no start stored
    int64_t endedLevel;
    Json properties;
    Json thinkingTime;  // "w_level_time" as tracked
    int64_t levelTime;  // "level_time" of "level_win"
  };
  // A measured time is used when a start of the same level number is stored; otherwise the given
  // value is kept, or 0 is set. ThinkingData sees that value untouched, while "level_time" is made
  // a whole, non-negative number: 4.75 becomes 4, -8 becomes 0, and 1e30, being past 2^63, becomes
  // the largest 64-bit integer.
  const std::vector<Case> cases = {
      {"same level", 5, 5, nullptr, 12.0, 12},
      {"same level, a given time is replaced", 5, 5, {{"w_level_time", 4}}, 12.0, 12},
      {"another level", 5, 6, nullptr, 0, 0},
      {"another level keeps a given time", 5, 6, {{"w_level_time", 4.75}}, 4.75, 4},
      {"no start", std::nullopt, 5, nullptr, 0, 0},
      {"a negative given time", 5, 6, {{"w_level_time", -8}}, -8, 0},
      {"a given time as text is not a number", 5, 6, {{"w_level_time", "9"}}, "9", 0},
      {"a boolean reads as its number", 5, 6, {{"w_level_time", true}}, true, 1},
      {"a huge given time saturates",
       5,
       6,
       {{"w_level_time", 1e30}},
       1e30,
       std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The start keys outlast a win, so those of the previous case are removed; otherwise the case
    // with no start would be measured from an old one.
    defaults().removeObjectForKey("OVLevelStartTime");
    defaults().removeObjectForKey("OVLevelStartLevel");
    if (c.startedLevel) play("USER_LEVEL_START", *c.startedLevel);
    env.advance(12s);
    play("USER_LEVEL_WIN", c.endedLevel, c.properties);
    EXPECT_EQ(lastThinkingProperties()["w_level_time"], c.thinkingTime);
    EXPECT_EQ(lastInHouse("level_win")["level_time"], c.levelTime);
  }
}

TEST_F(UserScenesTest, ANaNTimeCountsAsNone) {
  // Passed as a dictionary and not as text, because JSON text has no NaN. No start is stored here,
  // so the given value reaches the conversion to whole seconds, which turns it into 0.
  play("USER_LEVEL_WIN", 9, {{"w_level_time", std::nan("")}});
  EXPECT_EQ(lastInHouse("level_win")["level_time"], 0);
}

// Now minus the start is -100, which is raised to 0.0. The result is still a double, unlike the
// integer 0 used when there is no matching start.
TEST_F(UserScenesTest, AStartStoredAheadOfTheClockMeasuresZero) {
  defaults().setDouble(platform::Clock::nowSeconds() + 100, "OVLevelStartTime");
  defaults().setInteger(4, "OVLevelStartLevel");
  // A skip also gets a level time: the measurement is made for every scene but a start, even when
  // no in-house level event follows.
  play("USER_LEVEL_SKIP", 4);
  EXPECT_TRUE(lastThinkingProperties()["w_level_time"].is_number_float());
  EXPECT_EQ(lastThinkingProperties()["w_level_time"], 0.0);
}

// The start time and its level are kept in the user defaults, so they survive the restart, and the
// 40 seconds between the two runs count as play time.
TEST_F(UserScenesTest, ALevelStartedInAnEarlierRunIsStillMeasured) {
  play("USER_LEVEL_START", 3);
  env.restart(40s);
  launch();
  play("USER_LEVEL_WIN", 3);
  EXPECT_EQ(lastInHouse("level_win")["level_time"], 40);
}

TEST_F(UserScenesTest, TheProgressOfALostLevelIsClampedToAPercentage) {
  struct Case {
    const char* label;
    Json properties;
    int64_t progress;
  };
  // The first key present decides, even when its value is unusable: a null "level_progress" gives
  // 0 and the 30 under "w_level_progress" is not tried. Numbers and text become integers before
  // the clamp, so 42.9 gives 42, "-3" gives 0 and 1e30 gives 100.
  const std::vector<Case> cases = {
      {"none given", nullptr, 0},
      {"above 100", {{"level_progress", 150}}, 100},
      {"100", {{"level_progress", 100}}, 100},
      {"101", {{"level_progress", 101}}, 100},
      {"0", {{"level_progress", 0}}, 0},
      {"negative", {{"level_progress", -1}}, 0},
      {"negative text", {{"level_progress", "-3"}}, 0},
      {"text", {{"level_progress", "42"}}, 42},
      {"a fraction", {{"level_progress", 42.9}}, 42},
      {"text that is no number", {{"level_progress", "most"}}, 0},
      {"a list", {{"level_progress", {1, 2}}}, 0},
      {"null counts as given", {{"level_progress", nullptr}, {"w_level_progress", 30}}, 0},
      {"second key", {{"w_level_progress", 30}}, 30},
      {"third key", {{"levelProgress", 20}}, 20},
      {"the first key wins", {{"level_progress", 10}, {"levelProgress", 20}}, 10},
      {"the second before the third", {{"w_level_progress", 5}, {"levelProgress", 20}}, 5},
      {"a boolean reads as its number", {{"level_progress", true}}, 1},
      {"a huge number", {{"level_progress", 1e30}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    play("USER_LEVEL_LOSE", 2, c.properties);
    EXPECT_EQ(lastInHouse("level_lose")["level_progress"], c.progress);
    // ThinkingData has the caller's "w_level_progress", else 0.
    const bool given = c.properties.is_object() && c.properties.contains("w_level_progress");
    // The two sinks can differ. With "levelProgress" at 20 the in-house event has 20, but
    // ThinkingData's "w_level_progress" is the default 0; with a null first key it is 0 against
    // 30.
    EXPECT_EQ(lastThinkingProperties()["w_level_progress"],
              given ? c.properties["w_level_progress"] : Json(0));
  }
}

TEST_F(UserScenesTest, TheCallersPropertiesAreMergedOverTheLevel) {
  struct Case {
    const char* label;
    Json properties;
    Json expected;  // the tracked properties but "w_level_time"
    bool warned;
  };
  // The caller's keys replace the two level keys one by one: "level": 99 changes "level" and
  // leaves "w_level_id" at 4. Input that gives no dictionary leaves both as they were and is
  // logged, apart from null, which is the normal way to pass none.
  const std::vector<Case> cases = {
      {"none", nullptr, {{"level", 4}, {"w_level_id", 4}}, false},
      {"a dictionary", {{"a", 1}}, {{"level", 4}, {"w_level_id", 4}, {"a", 1}}, false},
      {"JSON text",
       R"({"a": "x", "level": 99})",
       {{"level", 99}, {"w_level_id", 4}, {"a", "x"}},
       false},
      {"a list as text", "[1, 2]", {{"level", 4}, {"w_level_id", 4}}, true},
      {"broken text", "{\"a\": ", {{"level", 4}, {"w_level_id", 4}}, true},
      {"a number", 12, {{"level", 4}, {"w_level_id", 4}}, true},
      {"a list", Json::array({1}), {{"level", 4}, {"w_level_id", 4}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared for each case, as a warning from an earlier case would otherwise be found again
    // below.
    env.log().clear();
    play("USER_LEVEL_TIPS", 4, c.properties);
    Json tracked = lastThinkingProperties();
    // Every scene call sets this key, and its value is checked in the tests of the level time, so
    // it is taken out before comparing whole dictionaries.
    tracked.erase("w_level_time");
    EXPECT_EQ(tracked, c.expected);
    EXPECT_EQ(env.log().contains("[UserScene] properties are not a JSON object, ignored"),
              c.warned);
  }
  // The in-house event keeps its own level id whatever the properties say.
  play("USER_LEVEL_START", 4, R"({"level": 99, "w_level_id": 98})");
  // The in-house event takes its level from the call's argument, not from the merged properties,
  // so overriding both level keys changes what ThinkingData gets and nothing else.
  EXPECT_EQ(lastInHouse("level_start")["level_id"], 4);
  EXPECT_EQ(lastThinkingProperties()["w_level_id"], 98);
}

TEST_F(UserScenesTest, EveryCallStoresTheLevelAndTheBehaviourTime) {
  const double start = platform::Clock::nowSeconds();
  play("USER_LEVEL_START", 2);
  env.advance(5s);
  play("MY_SHOP_SCENE", 8);
  // The custom scene moves the current level from 2 to 8 and the behaviour time by 5 seconds,
  // though it is no level event at all.
  EXPECT_EQ(defaults().integerForKey("OVInterstitialCurrentLevel"), 8);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVInterstitialLastBehaviorTime"), start + 5);
  EXPECT_EQ(OVBannerSceneManager::sharedManager().getCurrentLevel(), 8);
  EXPECT_EQ(OVThinkingManager::sharedManager().commonEventProperties()["level_id"], 8);
  // Only a start moves the level start.
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVLevelStartTime"), start);
  EXPECT_EQ(defaults().integerForKey("OVLevelStartLevel"), 2);
  // Still set by the start of level 2, since a custom scene neither enters nor leaves a level.
  EXPECT_TRUE(defaults().boolForKey("OVInterstitialInLevel"));
}

TEST_F(UserScenesTest, AStartCancelsThePendingInterstitialOfTheActiveService) {
  struct Case {
    std::optional<std::string> service;
    bool ironSource;
    bool max;
  };
  const std::vector<Case> cases = {
      {"IS", true, false},
      {"MAX", false, true},
      {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service.value_or("none"));
    // A new process for each case, so that the service chosen by the previous one cannot decide
    // which manager is asked.
    env.restart();
    launch();
    // Both managers are created first, because a start looks for an existing one and makes none.
    // With both present, the log shows that the active service alone decided which was asked to
    // cancel.
    OVInterstitialManager::shareInterstitialManager();
    OrvaneMAXInterstitialManager::sharedInterstitialManager();
    if (c.service) facade().initializeAdPlatformWithSDKType(*c.service);
    env.runUntilIdle();
    ASSERT_EQ(facade().activeSDKType(), c.service);
    // Cleared after the setup, so the cancel messages looked for below must come from this start.
    env.log().clear();
    play("USER_LEVEL_START", 1);
    EXPECT_EQ(env.log().contains("📱 [Interstitial] 🔄 取消待展示请求（关卡切换）"), c.ironSource);
    EXPECT_EQ(env.log().contains("📱 [MAX Interstitial] 🔄 取消待展示请求（关卡切换）"), c.max);
  }
}

// Cancelling needs no manager when nothing can be pending, so a start must leave both uncreated
// even while MAX is active.
TEST_F(UserScenesTest, AStartMakesNoInterstitialManager) {
  facade().initializeAdPlatformWithSDKType("MAX");
  env.runUntilIdle();
  play("USER_LEVEL_START", 1);
  EXPECT_FALSE(OVInterstitialManager::existing());
  EXPECT_FALSE(OrvaneMAXInterstitialManager::existing());
}

TEST_F(UserScenesTest, TheInterstitialGateAsksTheStrategyWithNoOnlineTime) {
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", Json::object()),
       test::enabledSceneJson("SCENE_INTER_LEVEL_RETRY", {{"online_time", 30}}),
       test::sceneJson("SCENE_INTER_LEVEL_FAIL", {test::strategyJson("fail-1", 0, 10)}),
       test::enabledSceneJson("MY_SCENE", Json::object())});
  struct Case {
    std::string scene;
    bool allowed;
  };
  // An empty name is refused before any strategy is consulted. The gate passes 0 as the online
  // time, so a strategy that asks for 30 seconds says no however long the process has run.
  const std::vector<Case> cases = {
      {"", false},
      {"SCENE_INTER_LEVEL_WIN", true},
      {"SCENE_INTER_LEVEL_RETRY", false},  // 0 seconds online is under 30
      {"SCENE_INTER_LEVEL_FAIL", false},   // switched off
      {"SCENE_INTER_LEVEL_WAIT", false},   // no strategy
      {"OTHER_SCENE", true},               // an unknown name is scene 1, that of MY_SCENE
  };
  for (const Case& c : cases) {
    // The gate just answers: it posts nothing and shows nothing, so the queue need not be drained.
    EXPECT_EQ(OrvaneSDKPublic::shouldTriggerInterstitialForScene(c.scene, 3), c.allowed) << c.scene;
  }
}

// The same calls with MAX as the active service and the ad area's own managers behind the facade:
// what the MAX stand-in is asked to show and hide, in order.
class UserScenesWithMAXTest : public UserScenesTest {
 protected:
  // The ad configuration is set before the base SetUp, which writes it to disk. The window, the ad
  // classes and the strategies are in place before MAX is initialised, and the final assertion
  // stops a test from running without MAX as the active service.
  void SetUp() override {
    adConfig = {{"Max_AppKey", "max-key"},
                {"BannerIds", {test::adUnit("MAX", kBannerUnit)}},
                {"InterIds", {test::adUnit("MAX", kInterstitialUnit)}}};
    UserScenesTest::SetUp();
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
    test::registerAdClasses();
    facade::registerClasses(platform::ClassRegistry::shared());
    test::storeStrategies({test::enabledSceneJson("SCENE_BANNER_LEVEL_ENTER", Json::object()),
                           test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", Json::object()),
                           test::enabledSceneJson("SCENE_INTER_LEVEL_FAIL", Json::object())});
    facade().setAdDelegate(delegate);
    facade().initializeAdPlatformWithSDKType("MAX");
    env.runUntilIdle();
    env.advance(2s);
    ASSERT_EQ(facade().activeSDKType(), "MAX");
  }

  // The banner and interstitial calls MAX heard, in order, as "<call> <unit>".
  static std::vector<std::string> adCalls() {
    std::vector<std::string> calls;
    for (const auto& call : MaxSandbox::recorder().calls()) {
      // Keeps just the calls that start or stop the banner's refreshing and the one that shows an
      // ad, so that loading and setup calls do not enter the compared order.
      if (call.name == "startAutoRefresh" || call.name == "stopAutoRefresh" ||
          call.name == "showAd") {
        calls.push_back(call.name + " " + call.arguments.value("adUnitIdentifier", ""));
      }
    }
    return calls;
  }

  static OrvaneMAXBannerManager& banner() { return OrvaneMAXBannerManager::sharedBannerManager(); }
  // The tracked scene names, the ad managers' own events aside.
  static std::vector<std::string> levelThinkingNames() {
    std::vector<std::string> names;
    for (const auto& name : thinkingNames()) {
      // Both prefixes are tested at position 0, so a scene name that merely contains such a text
      // further on would be kept.
      if (name.rfind("SDK_ad_", 0) != 0 && name.rfind("AD_", 0) != 0) names.push_back(name);
    }
    return names;
  }

  static constexpr const char* kBannerUnit = "ban-1";
  static constexpr const char* kInterstitialUnit = "in-1";
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<test::MaxAdDelegateRecorder> delegate =
      std::make_shared<test::MaxAdDelegateRecorder>();
};

TEST_F(UserScenesWithMAXTest, ALevelWonShowsThenHidesTheBannerThenTheWinInterstitial) {
  // Called without draining the queue, to show that the scene is already tracked when the call
  // returns while the banner has yet to be asked for.
  OrvaneSDKPublic::SetUserScene("USER_LEVEL_START", 5, nullptr);
  // The banner follows on the main queue, after the call's events.
  EXPECT_EQ(levelThinkingNames(), std::vector<std::string>{"SDK_Level_Start"});
  EXPECT_TRUE(OVBannerSceneManager::sharedManager().sceneShowTimes().empty());
  env.runUntilIdle();
  EXPECT_TRUE(banner().isBannerShowing());
  EXPECT_FALSE(banner().isTop()) << "the level banner's default place is the bottom";

  env.advance(12s);
  play("USER_LEVEL_WIN", 5);
  EXPECT_FALSE(banner().isBannerShowing());
  // The win above hides the banner but triggers no interstitial; this second scene call is what
  // asks for it, so "showAd" must come after the banner's last "stopAutoRefresh".
  play("SCENE_INTER_LEVEL_WIN", 5);
  // The banner is made without refreshing, refreshes while shown and stops when hidden; then the
  // win interstitial.
  EXPECT_EQ(adCalls(), (std::vector<std::string>{"stopAutoRefresh ban-1", "startAutoRefresh ban-1",
                                                 "stopAutoRefresh ban-1", "showAd in-1"}));
  const auto shown = delegate->named("didShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].subject, "SCENE_INTER_LEVEL_WIN");
  EXPECT_EQ(levelThinkingNames(), (std::vector<std::string>{"SDK_Level_Start", "SDK_Level_Win",
                                                            "SCENE_INTER_LEVEL_WIN"}));
}

TEST_F(UserScenesWithMAXTest, ALevelLostKeepsTheBannerAndShowsTheFailInterstitial) {
  play("USER_LEVEL_START", 7);
  // A win or an exit hides the level banner, but a loss does not, so no second "stopAutoRefresh"
  // is expected below. The progress of -20 reaches the in-house event as 0.
  play("USER_LEVEL_LOSE", 7, R"({"level_progress": -20})");
  EXPECT_TRUE(banner().isBannerShowing());
  play("SCENE_INTER_LEVEL_FAIL", 7);
  EXPECT_EQ(adCalls(), (std::vector<std::string>{"stopAutoRefresh ban-1", "startAutoRefresh ban-1",
                                                 "showAd in-1"}));
  EXPECT_EQ(lastInHouse("level_lose")["level_progress"], 0);
  const auto shown = delegate->named("didShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].subject, "SCENE_INTER_LEVEL_FAIL");
}

TEST_F(UserScenesWithMAXTest, TheLevelBannerTakesThePlaceItsStrategyGives) {
  OVBannerSceneManager::sharedManager();  // its creation fills the parser's table anew
  ASSERT_TRUE(OVBannerStrategyParser::sharedParser().parseBannerStrategy(
      {{"SCENE_BANNER_LEVEL_ENTER", {{"ad_impression_pos", "top"}}}}));
  // The position is read during the start call and carried into the posted work, so the strategy
  // has to be parsed before this line.
  play("USER_LEVEL_START", 1);
  EXPECT_TRUE(banner().isBannerShowing());
  EXPECT_TRUE(banner().isTop());
}

TEST_F(UserScenesWithMAXTest, ARetryShowsTheRetryInterstitialWithoutTheWinGate) {
  // The two strategies differ on purpose: the win needs 60 seconds online and the retry has no
  // condition. USER_LEVEL_RETRY becomes the retry interstitial scene and is judged by that
  // strategy, so it shows while the win is held back.
  test::storeStrategies({test::enabledSceneJson("SCENE_INTER_LEVEL_RETRY", Json::object()),
                         test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"online_time", 60}})});
  play("SCENE_INTER_LEVEL_WIN", 2);
  EXPECT_TRUE(delegate->named("didShowInterstitial").empty()) << "the gate holds the win back";
  play("USER_LEVEL_RETRY", 2);
  const auto shown = delegate->named("didShowInterstitial");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].subject, "SCENE_INTER_LEVEL_RETRY");
}

}  // namespace
}  // namespace orvane
