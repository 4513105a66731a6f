/*
 * Drives the analytics facade through its public calls and checks what arrives at the far end: the
 * in-house event queue, the sandboxes that record the Adjust, ThinkingData and Firebase calls, and
 * the log. A shared fixture creates the facade, turns logging on and starts ThinkingData; Adjust
 * and Firebase are started by the tests that need them. The helpers run the environment until idle
 * before reading, because part of the work is queued. They also take out what the pipeline or
 * Adjust adds by itself, so that the comparisons see just what the facade passed on. Most tests
 * walk a table of cases, with a name or token of its own for each row, because events and log
 * lines pile up during a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Bundle.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;

constexpr const char* kAdjustToken = "app7tok3n9adjust42";
constexpr const char* kProbe = "probe";

class OrvaneSDKPublicAnalyticsTest : public test::EventPipelineTest {
 protected:
  void SetUp() override {
    EventPipelineTest::SetUp();
    // The facade's creation sets the logger up; the lines under test come after it.
    sdk();
    // Has to follow sdk(): the facade's creation sets the logger up, and the tests read info lines
    // as well as errors.
    KVLogUtils::enableLog(true);
    // Started for every test, since the level and property tests look for the calls ThinkingData
    // records.
    platform::vendors::thinkingdata::ThinkingAnalytics::startAnalytics(
        {"ta-app-1", "https://ta.example.test"});
  }

  static OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }

  // The attributes of the in-house events of that name queued so far, as the pipeline holds them.
  std::vector<Json> inHouseRaw(const std::string& name) {
    // Lets queued work finish first, so an event still on its way into the queue is not missed.
    env.runUntilIdle();
    std::vector<Json> found;
    for (const auto& event : manager().snapshot().pending) {
      if (event.eventName == name) found.push_back(event.rawAttributes);
    }
    return found;
  }
  // The same without what the pipeline adds to every event (the properties of an event queued
  // with none), i.e. what the facade handed over.
  std::vector<Json> inHouse(const std::string& name) {
    // Sends a probe with no attributes: whatever it carries besides name and time was added by the
    // pipeline, and those keys are erased from the events asked for. Each call queues one more
    // probe, hence back() for the newest. Keys are removed whatever their value, so a test
    // attribute must not share a name with one the pipeline adds.
    manager().trackEventWithName(kProbe, Json::object());
    const Json added = inHouseRaw(kProbe).back();
    std::vector<Json> found = inHouseRaw(name);
    for (Json& attributes : found) {
      for (const auto& [key, value] : added.items()) {
        // Name and time stay in, because filling them in is the facade's work and the tests
        // compare them.
        if (key != "event_name" && key != "event_time") attributes.erase(key);
      }
      // The pipeline's country lookups answer in their own time.
      attributes.erase("country_code");
      attributes.erase("country");
    }
    return found;
  }
  // Names in queue order, without the probes that inHouse() sends, so calling that helper does not
  // upset the counts. Only the exact name "probe" is left out, not longer names that begin with
  // it.
  std::vector<std::string> inHouseNames() {
    env.runUntilIdle();
    std::vector<std::string> names;
    for (const auto& event : manager().snapshot().pending) {
      if (event.eventName != kProbe) names.push_back(event.eventName);
    }
    return names;
  }

  // The ThinkingData events tracked so far: name and properties.
  std::vector<std::pair<std::string, Json>> thinkingEvents() {
    env.runUntilIdle();
    std::vector<std::pair<std::string, Json>> events;
    // Only "track" calls count as events; super properties and user properties are recorded under
    // other names and read directly by their tests.
    for (const auto& call : ThinkingDataSandbox::recorder().callsNamed("track")) {
      events.emplace_back(call.arguments["eventName"].get<std::string>(),
                          call.arguments["properties"]);
    }
    return events;
  }

  // Searches the whole log so far, not just the lines since the last step, so a fragment should
  // name its own case to prove anything.
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
  size_t linesWith(std::string_view fragment) {
    env.runUntilIdle();
    size_t count = 0;
    // Adds one for each line that holds the fragment, however often it occurs in that line.
    for (const auto& line : env.log().lines()) count += line.find(fragment) != std::string::npos;
    return count;
  }

  // The same sum as the facade's own event time. Tests compare for equality, so the clock must
  // read the same here as when the event was reported.
  static int64_t nowMillis() {
    return static_cast<int64_t>(std::trunc(platform::Clock::nowSeconds() * 1000.0));
  }

  // An event's partner parameters without the global ones every event carries.
  static Json ownParameters(const platform::vendors::adjust::AdjustEvent& event) {
    Json own = event.partnerParameters;
    const Json global = AdjustSandbox::globalPartnerParameters();
    // Removed by key, so a parameter under test must not share its name with a global one.
    for (const auto& [key, value] : global.items()) own.erase(key);
    return own;
  }

  // Kept out of SetUp because one test needs to track an event before Adjust has been configured.
  static void startAdjust() {
    OVAdjustManager::sharedManager().configureWithAppToken(std::string(kAdjustToken));
  }
};

// MARK: - In-house events

TEST_F(OrvaneSDKPublicAnalyticsTest, JsonTextBecomesTheAttributesWithNameAndTimeFilledIn) {
  struct Case {
    const char* label;
    std::optional<std::string> text;
    Json expected;  // the attributes besides "event_name" and "event_time" when those are filled
    // When null, no check is made on the log; the row does not prove that nothing was logged.
    const char* warning;
  };
  // The array and the bare value differ in their warning: [1,2] parses and fails the dictionary
  // check, while 5 already counts as unparsable. Every row still yields one event, if only with
  // name and time.
  const std::vector<Case> cases = {
      {"object", R"({"a":1,"b":"x"})", {{"a", 1}, {"b", "x"}}, nullptr},
      {"array", R"([1,2])", Json::object(),
       "[EventReport] ⚠️ 事件参数需为字典类型 - event=e_array"},
      {"unparsable", "{oops", Json::object(),
       "[EventReport] ⚠️ 事件参数JSON解析失败 - event=e_unparsable"},
      {"bare value", "5", Json::object(),
       "[EventReport] ⚠️ 事件参数JSON解析失败 - event=e_bare value"},
      {"empty", "", Json::object(), nullptr},
      {"none", std::nullopt, Json::object(), nullptr},
  };
  for (const auto& c : cases) {
    // A name for each row keeps the count of exactly one event below true, since earlier rows stay
    // in the queue.
    const std::string name = std::string("e_") + c.label;
    OrvaneSDKPublic::reportEventWithNameJsonString(name, c.text);
    const auto events = inHouse(name);
    ASSERT_EQ(events.size(), 1u) << c.label;
    Json expected = c.expected;
    expected["event_name"] = name;
    expected["event_time"] = nowMillis();
    EXPECT_TRUE(sameJson(events[0], expected)) << c.label << ": " << events[0].dump();
    if (c.warning) {
      EXPECT_TRUE(logged(c.warning)) << c.label;
    }
  }
}

// Each text supplies one of the two keys and the facade fills in the other. The second event is
// still found as "named", because the "event_name" attribute does not change the name it is
// tracked under.
TEST_F(OrvaneSDKPublicAnalyticsTest, ACallersNameOrTimeIsSentUnchanged) {
  OrvaneSDKPublic::reportEventWithNameJsonString("timed", R"({"event_time":5})");
  OrvaneSDKPublic::reportEventWithNameJsonString("named", R"({"event_name":"other"})");
  EXPECT_TRUE(sameJson(inHouse("timed").at(0), {{"event_time", 5}, {"event_name", "timed"}}));
  EXPECT_TRUE(
      sameJson(inHouse("named").at(0), {{"event_name", "other"}, {"event_time", nowMillis()}}))
      << inHouse("named").at(0).dump();
}

TEST_F(OrvaneSDKPublicAnalyticsTest, AnEmptyNameSendsNothingWhateverTheArguments) {
  OrvaneSDKPublic::reportEventWithNameJsonString("", R"({"a":1})");
  OrvaneSDKPublic::reportEventWithNameJsonString(std::nullopt, R"({"a":1})");
  OrvaneSDKPublic::reportEventWithNameStatic(std::nullopt, {{"a", 1}});
  sdk().reportEventWithName("", {{"a", 1}});
  EXPECT_TRUE(inHouseNames().empty());
  // All four calls, static and instance, text and dictionary, reach the same name check, so each
  // logs the line once.
  EXPECT_EQ(linesWith("[EventReport] ❌ 事件名为空，放弃上报"), 4u);
}

TEST_F(OrvaneSDKPublicAnalyticsTest, ADictionaryGoesThroughItsJsonText) {
  struct Case {
    const char* name;
    Json parameters;
    Json expected;  // besides the two filled-in keys
    const char* line;
  };
  // JSON has no way to write NaN, which makes the dictionary that holds it fail when turned into
  // text.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two kinds of refusal: the array is written out and then turned down as no dictionary, while
  // the NaN row fails in the writing. The empty and null rows are never written and expect no
  // line. Each still sends its event.
  const std::vector<Case> cases = {
      {"d_members",
       {{"ad_scene", "s"}, {"ad_revenue", 0.25}},
       {{"ad_scene", "s"}, {"ad_revenue", 0.25}},
       nullptr},
      {"d_empty", Json::object(), Json::object(), nullptr},
      {"d_none", nullptr, Json::object(), nullptr},
      {"d_array", Json::array({1}), Json::object(),
       "[EventReport] ⚠️ 事件参数需为字典类型 - event=d_array"},
      {"d_unwritable",
       {{"x", nan}},
       Json::object(),
       "[EventReport] ❌ 参数序列化失败 - event=d_unwritable"},
  };
  for (const auto& c : cases) {
    OrvaneSDKPublic::reportEventWithNameStatic(std::string(c.name), c.parameters);
    const auto events = inHouse(c.name);
    ASSERT_EQ(events.size(), 1u) << c.name;
    Json expected = c.expected;
    expected["event_name"] = c.name;
    expected["event_time"] = nowMillis();
    EXPECT_TRUE(sameJson(events[0], expected)) << c.name << ": " << events[0].dump();
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.name;
    }
  }
  // The instance form passes straight to the static one, so a single event is enough to show it.
  sdk().reportEventWithName("by_instance", {{"k", "v"}});
  EXPECT_EQ(inHouse("by_instance").at(0)["k"], "v") << "the by-name form is the same road";
}

// MARK: - Adjust

TEST_F(OrvaneSDKPublicAnalyticsTest, AdjustEventsCarryTheObjectsMembersAsPartnerParameters) {
  startAdjust();
  struct Case {
    const char* token;
    std::optional<std::string> text;
    Json partners;
    const char* failure;  // the parser error in the failure line; none: no failure line
  };
  // Partner parameters arrive as text: 3 becomes "3" and true becomes "1". In the tokC row the
  // parser has no error to report, so the log shows (null).
  const std::vector<Case> cases = {
      {"tokA",
       R"({"level":3,"name":"x","on":true})",
       {{"level", "3"}, {"name", "x"}, {"on", "1"}},
       nullptr},
      {"tokB", "{oops", Json::object(), "Error Domain=NSCocoaErrorDomain Code=3840"},
      {"tokC", "[1,2]", Json::object(), "(null)"},  // parses, but names no parameters
      {"tokD", "", Json::object(), nullptr},
      {"tokE", std::nullopt, Json::object(), nullptr},
  };
  for (const auto& c : cases) sdk().trackAdjustEvent(c.token, c.text);
  // The overload without text, tracked last so that the rows above keep the same index in the
  // events as in the table.
  sdk().trackAdjustEvent("tokF");
  const auto events = AdjustSandbox::trackedEvents();
  // Five rows and tokF make six events, so the rows with unusable text were sent as well.
  ASSERT_EQ(events.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(events[i].eventToken, cases[i].token);
    EXPECT_TRUE(sameJson(ownParameters(events[i]), cases[i].partners))
        << cases[i].token << ": " << events[i].partnerParameters.dump();
    const std::string line = std::string("[Adjust] trackAdjustEvent JSON 解析失败 eventId=") +
                             cases[i].token + " error=";
    if (cases[i].failure) {
      EXPECT_TRUE(logged(line + cases[i].failure)) << cases[i].token;
    } else {
      // Unlike the other tables, this one also proves silence: empty or absent text must not be
      // logged as a failure.
      EXPECT_FALSE(logged(line)) << cases[i].token;
    }
  }
  EXPECT_EQ(events.back().eventToken, "tokF");
  EXPECT_TRUE(ownParameters(events.back()).empty());
}

TEST_F(OrvaneSDKPublicAnalyticsTest, AdjustRefusesBeforeItStartsAndForAnEmptyToken) {
  // Comes before startAdjust() on purpose: the event is refused and not kept for later, as the
  // empty list at the end shows.
  sdk().trackAdjustEvent("tok1", R"({"a":1})");
  startAdjust();
  sdk().trackAdjustEvent("", R"({"a":1})");
  sdk().trackAdjustEvent("");
  EXPECT_TRUE(AdjustSandbox::trackedEvents().empty());
  EXPECT_TRUE(logged("[Adjust] Cannot track event, Adjust not initialized"));
  // One line from each overload; a valid parameter text does not make up for the empty token.
  EXPECT_EQ(linesWith("[Adjust] Event token is required"), 2u);
}

// MARK: - ThinkingData

TEST_F(OrvaneSDKPublicAnalyticsTest, SuperPropertiesReachThinkingDataAndThePipeline) {
  struct Case {
    const char* label;
    Json argument;
    Json common;           // what the pipeline's events carry from then on; null: unchanged
    bool reachesThinking;  // ThinkingData's super properties are set
    const char* line;
  };
  // The two sinks can part ways: {} still sets ThinkingData's super properties but leaves the
  // pipeline's as they were. [1] and 7 change neither.
  const std::vector<Case> cases = {
      {"dictionary", {{"sp_a", 1}}, {{"sp_a", 1}}, true, "🧠 设置公共属性 (dictionary)"},
      {"text", R"({"sp_b":"x"})", {{"sp_b", "x"}}, true, "🧠 设置公共属性 (string)"},
      {"unparsable text", "{oops", nullptr, false,
       "🧠 JSON解析失败: Error Domain=NSCocoaErrorDomain Code=3840"},
      {"array text", "[1]", nullptr, false, nullptr},
      {"empty object text", "{}", nullptr, true, nullptr},
      {"number", 7, nullptr, false, "🧠 设置公共属性 (other)"},
      {"nothing", nullptr, nullptr, false, "🧠 设置公共属性 (nil)"},
  };
  // The in-house attributes an event gets now, without its own two.
  auto commonNow = [&](const std::string& label) {
    // The label makes the event name unique, so at(0) is this probe and not one from an earlier
    // row.
    manager().trackEventWithName("probe " + label, Json::object());
    Json attributes = inHouseRaw("probe " + label).at(0);
    for (const char* key : {"event_name", "event_time", "country_code", "country"}) {
      attributes.erase(key);
    }
    return attributes;
  };
  Json previous = commonNow("start");
  for (const auto& c : cases) {
    // Counted before the call, because calls from earlier rows stay in the recorder; a row may add
    // one or none.
    const size_t before = ThinkingDataSandbox::recorder().callsNamed("setSuperProperties").size();
    sdk().thinkingSetSuperPropertiesJsonStr(c.argument);
    const Json now = commonNow(c.label);
    Json expected = previous;
    // New properties are merged into the earlier ones: after the first two rows the events carry
    // both sp_a and sp_b.
    if (c.common.is_object()) expected.update(c.common);
    EXPECT_TRUE(sameJson(now, expected)) << c.label << ": " << now.dump();
    EXPECT_EQ(ThinkingDataSandbox::recorder().callsNamed("setSuperProperties").size(),
              before + (c.reachesThinking ? 1 : 0))
        << c.label;
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.label;
    }
    // The next row is measured against this state, so the order of the rows matters.
    previous = now;
  }
}

TEST_F(OrvaneSDKPublicAnalyticsTest, TheOtherThinkingOperationsForward) {
  sdk().thinkingTrackEventWithKey("custom_a", {{"p", 1}});
  sdk().thinkingTrackEventWithKey("custom_b", R"({"q":"z"})");
  // An empty key records no event, which is why only two are expected below.
  sdk().thinkingTrackEventWithKey("", {{"p", 1}});
  sdk().thinkingTrackUserPropertiesJsonStr({{"u", 2}});
  // A value that looks like a number is still expected back as text.
  sdk().thinkingUser_setOnceWithKey("first_seen", "2026");
  const auto events = thinkingEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "custom_a");
  EXPECT_EQ(events[0].second["p"], 1);
  EXPECT_EQ(events[1].first, "custom_b");
  EXPECT_EQ(events[1].second["q"], "z");
  const auto userSets = ThinkingDataSandbox::recorder().callsNamed("userSet");
  ASSERT_EQ(userSets.size(), 1u);
  EXPECT_EQ(userSets[0].arguments["properties"]["u"], 2);
  const auto once = ThinkingDataSandbox::recorder().callsNamed("userSetOnce");
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].arguments["properties"]["first_seen"], "2026");
  for (const char* line :
       {"🧠 上报事件: custom_a (dictionary)", "🧠 上报事件: custom_b (string)",
        "🧠 设置用户属性 (dictionary)", "🧠 设置一次性用户属性: first_seen"}) {
    EXPECT_TRUE(logged(line)) << line;
  }
}

// MARK: - Level events

TEST_F(OrvaneSDKPublicAnalyticsTest, EachLevelEventReachesItsSinks) {
  struct Case {
    void (*call)(int64_t);
    const char* logName;
    const char* thinkingEvent;
    const char* inHouseEvent;  // none: ThinkingData only
  };
  const std::vector<Case> cases = {
      {OrvaneSDKPublic::SDK_Level_Start, "关卡开始", "w_level_start", "level_start"},
      {OrvaneSDKPublic::SDK_Level_Win, "关卡胜利", "w_level_win", "level_win"},
      {OrvaneSDKPublic::SDK_Level_Lose, "关卡失败", "w_level_fail", "level_lose"},
      {OrvaneSDKPublic::SDK_Level_Enter, "关卡进入", "w_level_enter", nullptr},
      {OrvaneSDKPublic::SDK_Level_Revive, "关卡复活", "w_level_revive", nullptr},
      {OrvaneSDKPublic::SDK_Level_Retry, "关卡重试", "w_level_retry", nullptr},
      {OrvaneSDKPublic::SDK_Level_Prop, "关卡道具", "w_level_prop", nullptr},
  };
  for (const auto& c : cases) {
    // Events from earlier rows remain, so each row is judged by growth. Both counts first run the
    // environment until idle, so no ThinkingData block from the previous row is still waiting.
    const size_t inHouseBefore = inHouseNames().size();
    const size_t thinkingBefore = thinkingEvents().size();
    c.call(3);
    if (c.inHouseEvent) {
      // The in-house call is made on the caller's thread, before the ThinkingData block runs.
      EXPECT_EQ(ThinkingDataSandbox::recorder().callsNamed("track").size(), thinkingBefore);
    }
    const auto names = inHouseNames();
    if (c.inHouseEvent) {
      ASSERT_EQ(names.size(), inHouseBefore + 1) << c.logName;
      EXPECT_EQ(names.back(), c.inHouseEvent);
    } else {
      // Enter, revive, retry and prop must leave the in-house queue as it was.
      EXPECT_EQ(names.size(), inHouseBefore) << c.logName;
    }
    const auto events = thinkingEvents();
    ASSERT_EQ(events.size(), thinkingBefore + 1) << c.logName;
    EXPECT_EQ(events.back().first, c.thinkingEvent);
    // ThinkingData receives level 3 as the text "100003", while the log lines checked next show
    // the plain 3.
    EXPECT_TRUE(sameJson(events.back().second, {{"level", "100003"}})) << events.back().second;
    EXPECT_TRUE(logged(std::string("🎮 ") + c.logName + "埋点 - 关卡: 3")) << c.logName;
    EXPECT_TRUE(logged(std::string("✅ ") + c.logName + "埋点成功 - 关卡: 3")) << c.logName;
  }
}

TEST_F(OrvaneSDKPublicAnalyticsTest, WinReportsFullProgressAndLoseNone) {
  // With no start to measure from, the level time is expected to be 0.
  OrvaneSDKPublic::SDK_Level_Win(9);  // never started
  OrvaneSDKPublic::SDK_Level_Start(4);
  // Moves the test's clock between start and lose, which gives the level time of 12 checked at the
  // end.
  env.advance(std::chrono::seconds(12));
  OrvaneSDKPublic::SDK_Level_Lose(4);
  const Json win = inHouse("level_win").at(0);
  EXPECT_EQ(win["level_id"], 9);
  EXPECT_EQ(win["level_progress"], 100);
  EXPECT_EQ(win["level_time"], 0);
  const Json lose = inHouse("level_lose").at(0);
  EXPECT_EQ(lose["level_id"], 4);
  EXPECT_EQ(lose["level_progress"], 0);
  EXPECT_EQ(lose["level_time"], 12);
}

TEST_F(OrvaneSDKPublicAnalyticsTest, TheTrackingTestLogsTwiceAndSendsNothing) {
  OrvaneSDKPublic::runLevelEventTrackingTests();
  env.runUntilIdle();
  std::vector<std::string> lines;
  for (const auto& line : env.log().lines()) {
    if (line.find("🧪") != std::string::npos) lines.push_back(line);
  }
  // Both the count and the order are checked; the second line appears only once the queue has run.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("🧪 开始关卡埋点测试"), std::string::npos);
  EXPECT_NE(lines[1].find("🧪 关卡埋点测试完成"), std::string::npos);
  EXPECT_TRUE(inHouseNames().empty());
  EXPECT_TRUE(thinkingEvents().empty());
}

// MARK: - Firebase

class OrvaneSDKPublicFirebaseTest : public OrvaneSDKPublicAnalyticsTest {
 protected:
  // Firebase configured from the bundle's service file.
  void configureFirebase() {
    // The service file must be in the bundle before initialization, which reads it. The temporary
    // stream closes at the end of the statement, so the text is on disk by then.
    std::ofstream(platform::Bundle::mainBundle()->bundlePath() / "GoogleService-Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PROJECT_ID</key>"
           "<string>orvane-test</string></dict></plist>";
    OVFirebaseManager::shareFirebaseManager().initializeFirebaseIfNeeded();
    env.runUntilIdle();
    // A failed ASSERT leaves only this helper, not the test that called it; the test would run on
    // without Firebase.
    ASSERT_TRUE(FirebaseSandbox::isConfigured());
  }

  // Counts the calls and does not just note one, so that a completion run twice would show up.
  struct Completed {
    int calls = 0;
    std::optional<Error> error;
    bool onMain = false;
  };
  // The callback writes through a reference, so the Completed object must outlive it. A test that
  // leaves the callback queued has to run the environment until idle before that object goes away.
  OrvaneSDKPublic::FirebaseCompletion recorder(Completed& into) {
    return [&into](const std::optional<Error>& error) {
      ++into.calls;
      into.error = error;
      into.onMain = platform::dispatch::isMainThread();
    };
  }
};

TEST_F(OrvaneSDKPublicFirebaseTest, EmptyNamesAreRefusedByTheFacade) {
  configureFirebase();
  Completed refused;
  sdk().logFirebaseEvent("", {{"a", 1}});
  sdk().logFirebaseEvent("", {{"a", 1}}, recorder(refused));
  // Read before any queue has run, so the refusal must have come within the call itself.
  EXPECT_EQ(refused.calls, 1) << "before returning";
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->domain, "OrvaneSDK");
  EXPECT_EQ(refused.error->code, -1);
  EXPECT_EQ(refused.error->localizedDescription(), "事件名称不能为空");
  sdk().setFirebaseUserProperty(std::string("v"), "");
  // Run until idle before the empty checks, so that an event still queued could not slip past
  // them.
  env.runUntilIdle();
  EXPECT_TRUE(FirebaseSandbox::events().empty());
  EXPECT_TRUE(FirebaseSandbox::userProperties().empty());
  EXPECT_EQ(linesWith("❌ Firebase事件名称不能为空"), 2u);
  EXPECT_TRUE(env.log().contains("❌ Firebase用户属性名称不能为空"));
  EXPECT_FALSE(env.log().contains("Firebase Analytics logEvent failed"))
      << "the manager never heard of them";
}

TEST_F(OrvaneSDKPublicFirebaseTest, EventsPropertiesAndTheUserIdReachFirebase) {
  configureFirebase();
  Completed done;
  sdk().logFirebaseEvent("fb_plain", {{"a", 1}});
  sdk().logFirebaseEvent("fb_done", {{"b", 2}}, recorder(done));
  // An accepted event completes later, on the main queue, while a refused name is answered before
  // the call returns.
  EXPECT_EQ(done.calls, 0) << "on the main queue, later";
  sdk().setFirebaseUserProperty(std::string("gold"), "tier");
  sdk().setFirebaseUserId(std::string("player-9"));
  env.runUntilIdle();
  // Exactly one call, with no error, and only after the queues have run.
  EXPECT_EQ(done.calls, 1);
  EXPECT_FALSE(done.error);
  EXPECT_TRUE(done.onMain);
  ASSERT_EQ(FirebaseSandbox::eventsNamed("fb_plain").size(), 1u);
  EXPECT_EQ(FirebaseSandbox::eventsNamed("fb_plain")[0].parameters["a"], 1);
  ASSERT_EQ(FirebaseSandbox::eventsNamed("fb_done").size(), 1u);
  EXPECT_EQ(FirebaseSandbox::userProperty("tier"), "gold");
  EXPECT_EQ(FirebaseSandbox::userId(), "player-9");
  EXPECT_TRUE(logged("🔥 Firebase事件: fb_plain"));
  EXPECT_TRUE(logged("🔥 Firebase用户属性: tier"));
}

TEST_F(OrvaneSDKPublicFirebaseTest, AnUnconfiguredFirebaseAnswersWithItsOwnError) {
  Completed refused;
  // Firebase is left unconfigured here. The name is valid, so the facade passes the event on and
  // the refusal comes from the manager, within the call.
  sdk().logFirebaseEvent("fb_early", {{"a", 1}}, recorder(refused));
  EXPECT_EQ(refused.calls, 1);
  ASSERT_TRUE(refused.error);
  // Domain and code tell who refused: the facade's own answer would be "OrvaneSDK" with -1.
  EXPECT_EQ(refused.error->domain, "OVFirebaseManager");
  EXPECT_EQ(refused.error->code, -2);
  EXPECT_TRUE(FirebaseSandbox::events().empty());
}

}  // namespace
}  // namespace orvane
