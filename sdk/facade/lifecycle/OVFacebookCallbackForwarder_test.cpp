/*
 * Sends Facebook results through the shared forwarder and checks the number it returns, the calls
 * that recording delegates receive, the log items and the counters. Delegates are registered in
 * the lifecycle registry, and each lists the selectors it implements, which decides whether it
 * handles or fails a forward. Synchronous forwards can be checked at once, while log items, error
 * reports and asynchronous completions pass through queues, so a test lets the environment run
 * until idle before it reads them. The tests count on the forwarder's defaults at their start,
 * such as statistics off and a log cap of 300.
 */
#include "sdk/facade/lifecycle/OVFacebookCallbackForwarder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "testing/TestEnvironment.h"
#include "testing/support/LifecycleTestSupport.h"

namespace orvane {
namespace {

using test::RecordingFacebookDelegate;

// The wall time at which a test's clock starts, in seconds. The log test advances the clock three
// times by one second and expects kStart + 3.
constexpr double kStart = 1767225600.0;
// Selectors are compared as text, so the trailing colon of a method that takes an argument belongs
// to the name.
constexpr const char* kLoginSuccess = "onFacebookLoginSuccess:";
constexpr const char* kShareCancel = "onFacebookShareCancel";

// For tests in which no named result may fail for want of a method. There is no entry here for
// open URL or user activity, so those forwards fail even with this full set.
const std::initializer_list<std::string> kEveryMethod = {
    kLoginSuccess,
    "onFacebookLoginError:",
    "onFacebookLoginCancel",
    "onFacebookShareSuccess:",
    "onFacebookShareFailure:",
    kShareCancel,
    "onFacebookGraphAPISuccess:request:",
    "onFacebookGraphAPIFailure:request:",
    "onFacebookAppEventLogged:parameters:success:"};

platform::URL url(const char* text) { return platform::URL::withString(text).value(); }

// Gives each test the shared forwarder, a way to register delegates and a reader for the log.
class OVFacebookCallbackForwarderTest : public test::OrvaneTest {
 protected:
  OVFacebookCallbackForwarder& forwarder() {
    return OVFacebookCallbackForwarder::sharedForwarder();
  }

  // Registers a recording delegate that answers just the listed selectors. An empty list still
  // counts as a registered delegate, so forwards then end as failures (3) and not as "no handler"
  // (1).
  std::shared_ptr<RecordingFacebookDelegate> delegate(
      std::initializer_list<std::string> implemented) {
    auto d = std::make_shared<RecordingFacebookDelegate>(implemented);
    OVLifecycleDelegateRegistry::sharedRegistry().registerFacebookDelegate(d);
    delegates.push_back(d);
    return d;
  }

  // What the forwarder logged for the forwards, in debug mode.
  std::vector<Json> loggedForwards() {
    // Log items are written on a queue, so the export would miss the latest ones without this run.
    env.runUntilIdle();
    // A limit of 0 exports the whole log, oldest first: index 0 is the test's first forward and
    // back() its latest. Debug mode must have been on when the forwards were made.
    return Json::parse(forwarder().exportForwardLogWithLimit(0).value())["logs"];
  }

  // Strong references held for the length of the test, so the delegates stay alive whatever kind
  // of reference the registry keeps.
  std::vector<std::shared_ptr<RecordingFacebookDelegate>> delegates;
};

TEST_F(OVFacebookCallbackForwarderTest, WithoutDelegatesForwardsFindNoHandler) {
  forwarder().setStatisticsEnabled(true);
  EXPECT_EQ(forwarder().forwardLoginCancel(), OVFacebookForwardResultNoHandler);
  EXPECT_EQ(forwarder().forwardGenericCallback("userInfoSuccess", Json{{"id", 1}}),
            OVFacebookForwardResultNoHandler);
  EXPECT_FALSE(forwarder().handleOpenURL(url("fb123://authorize"), Json()));
  // Statistics are on, yet three forwards leave the total at 0, because a forward is counted only
  // when at least one delegate is registered.
  EXPECT_EQ(forwarder().getForwardStatistics()->totalForwards, 0u);
}

TEST_F(OVFacebookCallbackForwarderTest, ResultsHaveTheirOwnNumbering) {
  // With a single delegate there is no partial result: a name it implements gives 0 and one it
  // lacks gives 3.
  delegate({kLoginSuccess});
  EXPECT_EQ(forwarder().forwardLoginSuccess(Json{{"token", "t"}}), OVFacebookForwardResultSuccess);
  EXPECT_EQ(forwarder().forwardShareSuccess(Json()), OVFacebookForwardResultFailure);
  EXPECT_FALSE(forwarder().handleOpenURL(url("fb123://authorize"), Json()));  // result 3

  // From here two delegates implement one different method each. A name known to one of them is
  // handled once and failed once, which gives 2, and a name known to neither gives 3.
  delegate({kShareCancel});
  EXPECT_EQ(forwarder().forwardShareCancel(), OVFacebookForwardResultPartialFailure);
  EXPECT_EQ(forwarder().forwardLoginSuccess(Json()), OVFacebookForwardResultPartialFailure);
  EXPECT_EQ(forwarder().forwardGenericCallback("userInfoError", Json()),
            OVFacebookForwardResultFailure);
  EXPECT_EQ(forwarder().simulateCallback("FacebookShareCancel", Json()),
            OVFacebookForwardResultPartialFailure);
}

// Every entry, the name it raises and the arguments its delegate method receives.
TEST_F(OVFacebookCallbackForwarderTest, EntriesAndTheirDelegateArguments) {
  auto d = delegate(kEveryMethod);
  // Must come before the first forward, since the loop reads the callback name back from the log.
  forwarder().setDebugModeEnabled(true);
  auto& f = forwarder();
  // The forward is kept as a function so that it runs inside the loop, where its own call and log
  // item are the newest ones.
  struct Case {
    std::function<OVFacebookForwardResult()> entry;
    std::string name;
    std::string call;
  };
  const Error loginError = Error::withDescription("com.facebook.sdk.login", 302, "denied");
  // The order matters to the checks after the loop: row 0 is a login success with data and row 2 a
  // login cancel without. In the failure rows the error travels as a dictionary and is rebuilt for
  // the delegate, so domain, code and description must survive the trip. The last row passes null
  // parameters, which reach the delegate as an empty object.
  const std::vector<Case> cases = {
      {[&] {
         return f.forwardLoginSuccess(Json{{"token", "t"}});
       },
       "FacebookLoginSuccess", "login {\"token\":\"t\"}"},
      {[&] { return f.forwardLoginFailure(loginError); }, "FacebookLoginFailure",
       "login error com.facebook.sdk.login 302 denied"},
      {[&] { return f.forwardLoginCancel(); }, "FacebookLoginCancel", "login cancel"},
      {[&] {
         return f.forwardShareSuccess(Json{{"postId", "p"}});
       },
       "FacebookShareSuccess", "share {\"postId\":\"p\"}"},
      {[&] { return f.forwardShareFailure(Error("FacebookShareError", 1001, "分享失败")); },
       "FacebookShareFailure", "share error 分享失败"},
      {[&] { return f.forwardShareCancel(); }, "FacebookShareCancel", "share cancel"},
      {[&] {
         return f.forwardGraphAPISuccess(Json{{"id", "7"}}, Json{{"path", "me"}});
       },
       "FacebookGraphAPISuccess", "graph {\"id\":\"7\"} {\"path\":\"me\"}"},
      {[&] {
         return f.forwardGraphAPIFailure(Error("Graph", 4, "rate"), Json{{"path", "me"}});
       },
       "FacebookGraphAPIFailure", "graph error rate {\"path\":\"me\"}"},
      {[&] {
         return f.forwardAppEventLogged("fb_mobile_purchase", Json{{"v", 1}}, true);
       },
       "FacebookAppEventLogged", "event fb_mobile_purchase {\"v\":1} 1"},
      {[&] { return f.forwardAppEventLogged("level", Json(), false); }, "FacebookAppEventLogged",
       "event level {} 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.entry(), OVFacebookForwardResultSuccess) << c.call;
    EXPECT_EQ(d->calls().back(), c.call);
    EXPECT_EQ(loggedForwards().back()["callbackType"], c.name);
  }
  // Cancels carry no data.
  EXPECT_EQ(loggedForwards()[2]["hasData"], 0);
  EXPECT_EQ(loggedForwards()[0]["hasData"], 1);
}

TEST_F(OVFacebookCallbackForwarderTest, OpenURLAndUserActivityAnswers) {
  forwarder().setDebugModeEnabled(true);
  // Neither name reaches a delegate method: with delegates the forward fails (3).
  auto d = delegate(kEveryMethod);
  EXPECT_FALSE(forwarder().handleOpenURL(
      url("fb123://authorize?code=1"),
      Json{{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.facebook.Facebook"}}));
  // Return URLs carry tokens: only scheme and host are logged.
  EXPECT_TRUE(env.log().contains(
      "[OVFacebookCallbackForwarder] Handling Facebook open URL: fb123://authorize"));
  EXPECT_FALSE(env.log().contains("code=1"));

  // Counts calls of the restoration handler, which runs once even though no delegate handled the
  // activity.
  int restored = 0;
  platform::UserActivity activity;
  activity.activityType = platform::UserActivity::kBrowsingWebType;
  EXPECT_FALSE(forwarder().handleContinueUserActivity(activity, [&] { ++restored; }));
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(
      env.log().contains("[OVFacebookCallbackForwarder] Handling Facebook continue user activity: "
                         "NSUserActivityTypeBrowsingWeb"));
  EXPECT_EQ(d->callCount(), 0u);

  // Queued while paused they answer 0, which counts as handled.
  forwarder().pauseForwarding();
  EXPECT_TRUE(forwarder().handleOpenURL(url("fb123://x"), Json()));
  activity.webpageURL = url("https://example.com/path");
  activity.userInfo = Json{{"k", "v"}};
  // An empty restoration handler is accepted; there is simply nothing to call after the forward.
  EXPECT_TRUE(forwarder().handleContinueUserActivity(activity, nullptr));
  EXPECT_EQ(forwarder().getPendingForwardCount(), 2u);
  forwarder().resumeForwarding();

  const auto logs = loggedForwards();
  // Two forwards delivered directly and two replayed on resume make four items. Queuing adds none
  // of its own, so indices 0 and 1 are the direct ones.
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs[0]["callbackType"], "FacebookOpenURL");
  EXPECT_EQ(logs[0]["result"], 3);
  EXPECT_EQ(logs[1]["callbackType"], "FacebookContinueUserActivity");
}

TEST_F(OVFacebookCallbackForwarderTest, ForwardedDataOfOpenURLAndUserActivity) {
  // This delegate implements nothing, so the forwards fail, and their data is read from the log
  // items instead of from a delegate call.
  delegate({});
  forwarder().setDebugModeEnabled(true);
  forwarder().handleOpenURL(url("fb123://a"), Json());
  platform::UserActivity activity;
  activity.activityType = "";
  forwarder().handleContinueUserActivity(activity, nullptr);
  activity.activityType = "handoff";
  activity.webpageURL = url("https://example.com/p");
  forwarder().handleContinueUserActivity(activity, nullptr);
  env.runUntilIdle();
  const auto history = forwarder().getForwardHistory(0);  // newest first
  ASSERT_EQ(history.size(), 3u);
  // The history is newest first, so the open URL forward, made first, sits at index 2. Its null
  // options were replaced by an empty object.
  EXPECT_EQ(history[2].data, (Json{{"url", "fb123://a"}, {"options", Json::object()}}));
  // An absent web page appears as null both inside the activity record and beside it, while user
  // info that was never set appears as an empty object.
  EXPECT_EQ(history[1].data,
            (Json{{"userActivity",
                   {{"activityType", ""}, {"webpageURL", nullptr}, {"userInfo", Json::object()}}},
                  {"activityType", ""},
                  {"webpageURL", nullptr}}));
  EXPECT_EQ(history[0].data["webpageURL"], "https://example.com/p");
  EXPECT_EQ(history[0].data["activityType"], "handoff");
}

TEST_F(OVFacebookCallbackForwarderTest, AsynchronousLoginAndShareResults) {
  auto d = delegate(kEveryMethod);
  std::vector<OVFacebookForwardResult> results;
  bool onMain = true;
  // Captures the locals by reference, so the queues must be run to idle before this test returns.
  // onMain starts true, and a single completion off the main thread turns it false for good.
  auto completion = [&](OVFacebookForwardResult result) {
    results.push_back(result);
    onMain = onMain && platform::dispatch::isMainThread();
  };
  const Error error("com.facebook.sdk.login", 1, "failed");
  // The same result and error go in twice to show the precedence: here cancelled wins over both,
  // and in the next call the error wins over the result.
  forwarder().forwardLoginResultAsync(Json{{"t", 1}}, error, true, completion);
  forwarder().forwardLoginResultAsync(Json{{"t", 1}}, error, false, completion);
  forwarder().forwardLoginResultAsync(Json{{"t", 1}}, std::nullopt, false, completion);
  forwarder().forwardShareResultAsync(Json(), std::nullopt, true, completion);
  forwarder().forwardShareResultAsync(Json(), error, false, completion);
  forwarder().forwardShareResultAsync(Json{{"p", 2}}, std::nullopt, false, completion);
  // Nothing has reached the delegate yet, which shows that these calls return before delivery.
  EXPECT_EQ(d->callCount(), 0u);
  env.runUntilIdle();
  // Delivery keeps the order of the calls, across login and share alike.
  EXPECT_EQ(d->calls(),
            (std::vector<std::string>{"login cancel", "login error com.facebook.sdk.login 1 failed",
                                      "login {\"t\":1}", "share cancel", "share error failed",
                                      "share {\"p\":2}"}));
  EXPECT_EQ(results, std::vector<OVFacebookForwardResult>(6, OVFacebookForwardResultSuccess));
  EXPECT_TRUE(onMain);
  // Delegates are called away from the main thread here, while the completions above arrive on it.
  EXPECT_FALSE(d->allOnMainThread());

  forwarder().setAsyncForwardEnabled(false);
  results.clear();
  // With asynchronous forwarding off the completion has already run when the call returns, so no
  // idle run is needed. The result is 3 because the delegate has no method for this name.
  forwarder().forwardGenericCallbackAsync("userInfoSuccess", Json(), completion);
  EXPECT_EQ(results, (std::vector<OVFacebookForwardResult>{OVFacebookForwardResultFailure}));
}

TEST_F(OVFacebookCallbackForwarderTest, ThrowingDelegatesAndBadData) {
  struct Heard {
    Error error;
    std::string name;
    bool onMain;
  };
  std::vector<Heard> heard;
  // The thread is noted inside the handler, since it can't be told afterwards.
  forwarder().setForwardErrorHandler([&](const Error& error, const std::string& name, const Json&) {
    heard.push_back({error, name, platform::dispatch::isMainThread()});
  });
  forwarder().setDebugModeEnabled(true);
  auto thrower = delegate({kLoginSuccess});
  thrower->throwFrom(kLoginSuccess, "crash");
  auto fine = delegate({kLoginSuccess, "onFacebookLoginError:"});
  // The throw counts as one failure and does not stop the loop: the second delegate still gets its
  // call, and one failed plus one handled gives 2.
  EXPECT_EQ(forwarder().forwardLoginSuccess(Json()), OVFacebookForwardResultPartialFailure);
  EXPECT_EQ(fine->callCount(), 1u);
  // Failure data that holds no error fails every delegate with a method, with the reason.
  EXPECT_EQ(forwarder().forwardGenericCallback("FacebookLoginFailure", "oops"),
            OVFacebookForwardResultFailure);
  env.runUntilIdle();
  // Two reports, not three: one for the crash and one for the bad data. A delegate that merely
  // lacks the method is counted as failing without a report.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].error.domain, "OVFacebookCallbackForwarder");
  EXPECT_EQ(heard[0].error.code, -1);
  EXPECT_EQ(heard[0].error.localizedDescription(), "crash");
  EXPECT_EQ(heard[0].name, "FacebookLoginSuccess");
  EXPECT_TRUE(heard[0].onMain);
  EXPECT_EQ(heard[1].error.localizedDescription(),
            "FacebookLoginFailure's data holds no error record");
  EXPECT_TRUE(env.log().contains(
      "[OVFacebookCallbackForwarder] Facebook forward error for type FacebookLoginSuccess: Error "
      "Domain=OVFacebookCallbackForwarder Code=-1 \"crash\""));
}

TEST_F(OVFacebookCallbackForwarderTest, PausedForwardsAreReplayedInOrderEvenWhenAReceiverPauses) {
  auto d = delegate(kEveryMethod);
  forwarder().setDebugModeEnabled(true);
  // Runs inside the delegate's call. The pending count is already 0 there although the share
  // cancel is still waiting, because a replay takes the whole batch out of the queue before it
  // delivers.
  d->setDuringCall([&](const std::string& selector) {
    if (selector == "onFacebookLoginCancel") {
      EXPECT_EQ(forwarder().getPendingForwardCount(), 0u);
      forwarder().pauseForwarding();
    }
  });
  forwarder().pauseForwarding();
  // While paused a forward answers 0 at once, before a delegate has seen it.
  EXPECT_EQ(forwarder().forwardLoginCancel(), OVFacebookForwardResultSuccess);
  EXPECT_EQ(forwarder().forwardShareCancel(), OVFacebookForwardResultSuccess);
  EXPECT_TRUE(env.log().contains(
      "[OVFacebookCallbackForwarder] Facebook forwarding paused, queuing callback: "
      "FacebookLoginCancel"));
  forwarder().resumeForwarding();
  // The pause set during the first replayed forward stops the replay. The share cancel goes back
  // into the queue, so one forward was processed and one is pending again.
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"login cancel"}));
  EXPECT_TRUE(forwarder().isForwardingPaused());
  EXPECT_TRUE(forwarder().forwardingPaused());
  EXPECT_EQ(forwarder().getPendingForwardCount(), 1u);
  EXPECT_TRUE(
      env.log().contains("[OVFacebookCallbackForwarder] Processed 1 pending Facebook forwards"));

  d->setDuringCall(nullptr);
  forwarder().resumeForwarding();
  // The second resume delivers just the forward left over; the login cancel is not repeated.
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"login cancel", "share cancel"}));
  EXPECT_TRUE(env.log().contains("[OVFacebookCallbackForwarder] Facebook forwarding resumed"));

  // Queuing by hand works while forwarding is not paused. After the clear there is nothing to
  // process, so the call count stays at 2.
  forwarder().queuePendingForward("FacebookLoginCancel", Json(), nullptr);
  forwarder().clearPendingForwards();
  forwarder().processPendingForwards();
  EXPECT_EQ(d->callCount(), 2u);
  EXPECT_TRUE(
      env.log().contains("[OVFacebookCallbackForwarder] Cleared all pending Facebook forwards"));
}

TEST_F(OVFacebookCallbackForwarderTest, StatisticsCountResultsTwoAndThree) {
  EXPECT_FALSE(forwarder().getForwardStatistics());
  forwarder().setStatisticsEnabled(true);
  auto d = delegate({kShareCancel});
  // Moves the wall clock by 40 ms inside the delegate's call, which gives the forward a known
  // duration. The second forward never gets here and takes no time.
  d->setDuringCall([this](const std::string&) {
    env.scheduler().setWallTime(platform::Clock::wallTime() + std::chrono::milliseconds(40));
  });
  delegate({});
  // A partial failure is counted as successful, a full failure as failed: hence one of each below.
  EXPECT_EQ(forwarder().forwardShareCancel(), OVFacebookForwardResultPartialFailure);
  EXPECT_EQ(forwarder().forwardLoginCancel(), OVFacebookForwardResultFailure);
  const auto statistics = forwarder().getForwardStatistics().value();
  EXPECT_EQ(statistics.totalForwards, 2u);
  EXPECT_EQ(statistics.successfulForwards, 1u);
  EXPECT_EQ(statistics.failedForwards, 1u);
  EXPECT_DOUBLE_EQ(statistics.totalForwardTime, 0.04);
  // The average divides by the successful forwards, 0.04 / 1. Dividing by both forwards would give
  // 0.02.
  EXPECT_DOUBLE_EQ(statistics.averageForwardTime(), 0.04);
  EXPECT_EQ(statistics.description(),
            "<OVFacebookForwardStatistics: total=2, success=1, failed=1, avgTime=40.000ms>");
  EXPECT_TRUE(sameJson(forwarder().getPerformanceReport(), Json{{"totalForwards", 2},
                                                                {"successfulForwards", 1},
                                                                {"failedForwards", 1},
                                                                {"averageForwardTime", 0.04},
                                                                {"totalForwardTime", 0.04},
                                                                {"pendingForwards", 0},
                                                                {"forwardingPaused", false},
                                                                {"asyncForwardEnabled", true}}));
  forwarder().resetForwardStatistics();
  // A reset clears the counters but leaves statistics on, so there is still a record to read.
  EXPECT_EQ(forwarder().getForwardStatistics()->totalForwards, 0u);
}

TEST_F(OVFacebookCallbackForwarderTest, LogCapHistoryExportAndValidation) {
  // One delegate that knows none of the names used below, so each forward fails with a
  // handlerCount of 1: the count is of delegates asked, not of those that handled it.
  delegate({kLoginSuccess});
  forwarder().setDebugModeEnabled(true);
  EXPECT_EQ(forwarder().maxLogCount(), 300u);
  // With room for two items, the third forward pushes out the oldest, "a".
  forwarder().setMaxLogCount(2);
  for (const char* name : {"a", "b", "c"}) {
    // Advancing before each forward stamps the three items kStart + 1, + 2 and + 3.
    env.advance(std::chrono::seconds(1));
    forwarder().forwardGenericCallback(name, Json());
  }
  env.runUntilIdle();
  const auto history = forwarder().getForwardHistory(0);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].callbackType, "c");
  EXPECT_EQ(history[1].callbackType, "b");
  EXPECT_EQ(history[0].result, OVFacebookForwardResultFailure);
  const Json exported = Json::parse(forwarder().exportForwardLogWithLimit(1).value());
  // logCount is the number of exported items, 1 under this limit, although the log holds two. The
  // export time equals the item's timestamp because the clock has not moved since. A missing
  // method leaves error null, and null data gives a hasData of 0.
  EXPECT_TRUE(sameJson(exported, Json{{"exportTime", kStart + 3},
                                      {"logCount", 1},
                                      {"logs",
                                       {{{"callbackType", "c"},
                                         {"timestamp", kStart + 3},
                                         {"result", 3},
                                         {"duration", 0.0},
                                         {"handlerCount", 1},
                                         {"error", nullptr},
                                         {"hasData", 0}}}}}));

  EXPECT_EQ(forwarder().forwardTimeout(), 5.0);
  EXPECT_TRUE(forwarder().validateForwarderState());
  // The setter stores the 0 unchecked; it is the validation that turns it down and logs why.
  forwarder().setForwardTimeout(0);
  EXPECT_FALSE(forwarder().validateForwarderState());
  EXPECT_TRUE(
      env.log().contains("[OVFacebookCallbackForwarder] Invalid forward timeout: 0.000000"));
  EXPECT_EQ(forwarder().getDebugInfo(), (Json{{"forwardingPaused", false},
                                              {"asyncForwardEnabled", true},
                                              {"statisticsEnabled", false},
                                              {"debugModeEnabled", true},
                                              {"forwardTimeout", 0.0},
                                              {"pendingForwards", 0},
                                              {"logCount", 2},
                                              {"maxLogCount", 2}}));
  forwarder().simulateCallback("s", Json());
  EXPECT_TRUE(env.log().contains("[OVFacebookCallbackForwarder] Simulating Facebook callback: s"));
}

}  // namespace
}  // namespace orvane
