#include "sdk/facade/lifecycle/OVLifecycleCallbackManager.h"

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

using test::RecordingSDKDelegate;

constexpr double kStart = 1767225600.0;
constexpr const char* kFbSuccess = "ovSDKOnFbSuccess:";
constexpr const char* kProducts = "ovSDKOnProductsFetched:";
constexpr const char* kPurchaseSuccess = "ovSDKOnPurchaseSuccess:";
constexpr const char* kPush = "ovSDKOnPushMessageClick:";

const std::initializer_list<std::string> kEveryMethod = {
    kFbSuccess,
    kProducts,
    "ovSDKOnPurchasedProductsFetched:purchaseList:",
    "ovSDKOnPurchaseFail:code:type:message:",
    kPurchaseSuccess,
    "ovSDKOnReviewTriggerFail:",
    "ovSDKOnShareCallBack:message:",
    "ovSDKOnKRTConfigCallBack:jsonString:",
    kPush};

class OVLifecycleCallbackManagerTest : public test::OrvaneTest {
 protected:
  OVLifecycleCallbackManager& manager() { return OVLifecycleCallbackManager::sharedManager(); }

  std::shared_ptr<RecordingSDKDelegate> delegate(std::initializer_list<std::string> implemented) {
    auto d = std::make_shared<RecordingSDKDelegate>(implemented);
    OVLifecycleDelegateRegistry::sharedRegistry().registerSDKCallbackDelegate(d);
    delegates.push_back(d);
    return d;
  }

  std::vector<std::shared_ptr<RecordingSDKDelegate>> delegates;
};

TEST_F(OVLifecycleCallbackManagerTest, WithoutDelegatesEveryCallbackFindsNobody) {
  manager().setStatisticsEnabled(true);
  EXPECT_EQ(manager().handleGetProductsResult(Json::array()), OVCallbackResultNoListeners);
  EXPECT_EQ(manager().handleGenericCallback("Anything", Json()), OVCallbackResultNoListeners);
  EXPECT_EQ(manager().getCallbackStatistics()->totalCallbacks, 0u);
}

// Every entry, the name it raises and the arguments its delegate method receives.
TEST_F(OVLifecycleCallbackManagerTest, EntriesAndTheirDelegateArguments) {
  auto d = delegate(kEveryMethod);
  struct Case {
    std::function<OVCallbackResult()> entry;
    std::string call;
  };
  auto& m = manager();
  const Error purchaseError("OVInAppPurchase", 7, "Payment cancelled");
  const std::vector<Case> cases = {
      {[&] {
         return m.handleFacebookLoginResult(Json{{"token", "t"}});
       },
       "fb {\"token\":\"t\"}"},
      {[&] { return m.handleGetProductsResult(Json::array({"gem"})); }, "products [\"gem\"]"},
      {[&] { return m.handleGetPurchasedProductsResult(Json::array({"p1"})); },
       "purchased 0 [\"p1\"]"},
      {[&] { return m.handlePurchaseFailure(purchaseError, "gem_100"); },
       "fail gem_100 7 purchase_error Payment cancelled"},
      {[&] { return m.handlePurchaseFailure(purchaseError, std::nullopt); },
       "fail  7 purchase_error Payment cancelled"},
      {[&] {
         return m.handlePurchaseSuccess(Json{{"productId", "gem"}});
       },
       "success {\"productId\":\"gem\"}"},
      {[&] {
         return m.handleRatingTriggerFailure(
             Error::withDescription("SKStoreReview", 3, "Review not shown"));
       },
       "review Review not shown"},
      {[&] { return m.handleShareResult(true, std::nullopt, "wechat"); }, "share 1 (nil)"},
      {[&] { return m.handleShareResult(false, Error("Share", 2, "failed"), std::nullopt); },
       "share 0 (nil)"},
      {[&] {
         return m.handleKRTConfigUpdate(Json{{"success", true}, {"jsonString", "{}"}});
       },
       "krt 1 {}"},
      {[&] {
         return m.handleKRTConfigUpdate(Json{{"success", 0}});
       },
       "krt 0 (nil)"},
      {[&] { return m.handlePushMessageClick("m1"); }, "push m1"},
      {[&] {
         return m.handleGenericCallback("ShareResult", Json{{"success", 1}, {"message", "ok"}});
       },
       "share 1 ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.entry(), OVCallbackResultSuccess) << c.call;
    EXPECT_EQ(d->calls().back(), c.call);
  }
}

TEST_F(OVLifecycleCallbackManagerTest, TriggerEntries) {
  auto d = delegate(kEveryMethod);
  manager().setDebugModeEnabled(true);
  manager().triggerPushMessageClick("msg-7");
  manager().triggerPushMessageClick("");
  manager().triggerPushMessageClick(std::nullopt);
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"push msg-7"}));
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleCallbackManager] Triggering push message click for messageId: msg-7"));
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleCallbackManager] triggerPushMessageClick called with empty messageId"));

  const Json failure{{"productId", "gem"},
                     {"error", Error("OVInAppPurchase", 7, "no").toDictionary()}};
  manager().triggerPurchaseResult(0, Json{{"productId", "gem"}});
  manager().triggerPurchaseResult(7, failure);
  manager().triggerPurchaseResult(-1, failure);
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"push msg-7", "success {\"productId\":\"gem\"}",
                                                  "fail gem 7 purchase_error no",
                                                  "fail gem 7 purchase_error no"}));
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleCallbackManager] Triggering purchase result with code: -1"));
}

TEST_F(OVLifecycleCallbackManagerTest, MissingMethodsAndNamesCountAsFailures) {
  auto facebookOnly = delegate({kFbSuccess});
  EXPECT_EQ(manager().handleGetProductsResult(Json::array()), OVCallbackResultFailure);
  EXPECT_EQ(manager().handleFacebookLoginResult(Json()), OVCallbackResultSuccess);
  EXPECT_EQ(manager().handleGenericCallback("NoSuchCallback", Json()), OVCallbackResultFailure);
  delegate({kProducts});
  EXPECT_EQ(manager().handleGetProductsResult(Json::array()), OVCallbackResultPartialFailure);
  EXPECT_EQ(manager().simulateCallback("NoSuchCallback", Json()), OVCallbackResultFailure);
}

TEST_F(OVLifecycleCallbackManagerTest, ThrowingDelegatesAreCaughtAndReportedOnTheMainQueue) {
  struct Heard {
    Error error;
    std::string name;
    Json data;
    bool onMain;
  };
  std::vector<Heard> heard;
  manager().setCallbackErrorHandler(
      [&](const Error& error, const std::string& name, const Json& data) {
        heard.push_back({error, name, data, platform::dispatch::isMainThread()});
      });
  manager().setDebugModeEnabled(true);
  auto thrower = delegate({kProducts});
  thrower->throwFrom(kProducts, "bad list");
  auto silent = delegate({kProducts});
  silent->throwFrom(kProducts, std::nullopt);
  auto fine = delegate({kProducts});

  EXPECT_EQ(manager().handleGetProductsResult(Json::array({1})), OVCallbackResultPartialFailure);
  EXPECT_EQ(fine->callCount(), 1u);
  EXPECT_TRUE(heard.empty());
  env.runUntilIdle();
  ASSERT_EQ(heard.size(), 2u);
  std::vector<std::string> reasons;
  for (const auto& h : heard) {
    EXPECT_EQ(h.error.domain, "OVLifecycleCallbackManager");
    EXPECT_EQ(h.error.code, -1);
    EXPECT_EQ(h.name, "GetProducts");
    EXPECT_EQ(h.data, Json::array({1}));
    EXPECT_TRUE(h.onMain);
    reasons.push_back(h.error.localizedDescription());
  }
  std::sort(reasons.begin(), reasons.end());
  EXPECT_EQ(reasons, (std::vector<std::string>{"Unknown error", "bad list"}));
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleCallbackManager] Callback error for type GetProducts: Error "
                         "Domain=OVLifecycleCallbackManager Code=-1 \"bad list\""));
}

TEST_F(OVLifecycleCallbackManagerTest, DataOfTheWrongKindFailsTheDelegateWithAReason) {
  std::vector<std::string> reasons;
  manager().setCallbackErrorHandler([&](const Error& error, const std::string&, const Json&) {
    reasons.push_back(error.localizedDescription());
  });
  auto d = delegate(kEveryMethod);
  EXPECT_EQ(manager().handleGenericCallback("PurchaseFailure", Json{{"productId", "gem"}}),
            OVCallbackResultFailure);
  EXPECT_EQ(manager().handleGenericCallback("RatingTriggerFailure", "not an error"),
            OVCallbackResultFailure);
  EXPECT_EQ(manager().handleGenericCallback("ShareResult", Json::array()), OVCallbackResultFailure);
  env.runUntilIdle();
  EXPECT_EQ(d->callCount(), 0u);
  EXPECT_EQ(reasons, (std::vector<std::string>{"PurchaseFailure's \"error\" holds no error record",
                                               "RatingTriggerFailure's data holds no error record",
                                               "callback data is not a dictionary"}));
}

TEST_F(OVLifecycleCallbackManagerTest, PausedCallbacksAreQueuedAndReplayedInOrder) {
  auto d = delegate(kEveryMethod);
  manager().setDebugModeEnabled(true);
  manager().pauseCallbackHandling();
  EXPECT_TRUE(manager().isCallbackHandlingPaused());
  EXPECT_TRUE(manager().callbackHandlingPaused());
  EXPECT_EQ(manager().handleGetProductsResult(Json::array()), OVCallbackResultSuccess);
  EXPECT_EQ(manager().handlePurchaseSuccess(Json{{"id", 1}}), OVCallbackResultSuccess);
  EXPECT_EQ(manager().handlePushMessageClick("m"), OVCallbackResultSuccess);
  EXPECT_EQ(d->callCount(), 0u);
  EXPECT_EQ(manager().getPendingCallbackCount(), 3u);
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleCallbackManager] Callback handling paused, queuing callback: GetProducts"));

  manager().resumeCallbackHandling();
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"products []", "success {\"id\":1}", "push m"}));
  EXPECT_FALSE(manager().isCallbackHandlingPaused());
  EXPECT_EQ(manager().getPendingCallbackCount(), 0u);
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Callback handling paused"));
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Callback handling resumed"));
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Processed 3 pending callbacks"));
}

TEST_F(OVLifecycleCallbackManagerTest, AReceiverMayQueryPauseAndCallDuringTheReplay) {
  auto d = delegate(kEveryMethod);
  std::vector<std::string> seen;
  d->setDuringCall([&](const std::string& selector) {
    auto& m = manager();
    seen.push_back(selector + " paused=" + std::to_string(m.isCallbackHandlingPaused()) +
                   " pending=" + std::to_string(m.getPendingCallbackCount()));
    if (selector == kProducts) m.handleFacebookLoginResult("late");  // arrives meanwhile
    if (selector == kPurchaseSuccess) m.pauseCallbackHandling();
  });
  manager().pauseCallbackHandling();
  manager().handleGetProductsResult(Json::array());
  manager().handlePurchaseSuccess(Json());
  manager().handlePushMessageClick("m");
  manager().resumeCallbackHandling();

  // The late callback waits behind the replay; the pause stops it before "m".
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"products []", "success <null>"}));
  EXPECT_EQ(seen,
            (std::vector<std::string>{std::string(kProducts) + " paused=0 pending=0",
                                      std::string(kPurchaseSuccess) + " paused=0 pending=1"}));
  EXPECT_TRUE(manager().isCallbackHandlingPaused());
  EXPECT_EQ(manager().getPendingCallbackCount(), 2u);

  d->setDuringCall(nullptr);
  manager().resumeCallbackHandling();
  EXPECT_EQ(d->calls(),
            (std::vector<std::string>{"products []", "success <null>", "push m", "fb late"}));
  EXPECT_EQ(manager().getPendingCallbackCount(), 0u);
  // Nothing waited for a queue it held.
  env.runUntilIdle();
}

TEST_F(OVLifecycleCallbackManagerTest, QueuedCallbacksWithCompletionsAndClearing) {
  auto d = delegate({kProducts});
  std::vector<std::string> completions;
  bool onMain = true;
  manager().queuePendingCallback("GetProducts", Json::array(), [&](OVCallbackResult result) {
    completions.push_back("products " + std::to_string(result));
    onMain = onMain && platform::dispatch::isMainThread();
  });
  manager().queuePendingCallback("Other", Json(), [&](OVCallbackResult result) {
    completions.push_back("other " + std::to_string(result));
  });
  EXPECT_EQ(manager().getPendingCallbackCount(), 2u);
  manager().processPendingCallbacks();
  EXPECT_EQ(d->callCount(), 1u);
  EXPECT_TRUE(completions.empty());  // posted to the main queue
  env.runUntilIdle();
  EXPECT_EQ(completions, (std::vector<std::string>{"products 0", "other 2"}));
  EXPECT_TRUE(onMain);

  manager().setDebugModeEnabled(true);
  manager().pauseCallbackHandling();
  manager().handleGetProductsResult(Json());
  manager().clearPendingCallbacks();
  EXPECT_EQ(manager().getPendingCallbackCount(), 0u);
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Cleared all pending callbacks"));
  manager().resumeCallbackHandling();
  EXPECT_EQ(d->callCount(), 1u);
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Processed 0 pending callbacks"));
}

TEST_F(OVLifecycleCallbackManagerTest, AsynchronousCallbacks) {
  auto d = delegate({kFbSuccess});
  std::string label;
  d->setDuringCall([&](const std::string&) { label = platform::dispatch::currentQueueLabel(); });
  std::vector<OVCallbackResult> results;
  bool onMain = true;
  auto completion = [&](OVCallbackResult result) {
    results.push_back(result);
    onMain = onMain && platform::dispatch::isMainThread();
  };
  manager().handleFacebookLoginResultAsync(Json{{"a", 1}}, completion);
  manager().handleGenericCallbackAsync("GetProducts", Json(), completion);
  EXPECT_EQ(d->callCount(), 0u);
  EXPECT_TRUE(manager().getPendingCallbackCount() == 0);
  env.runUntilIdle();
  EXPECT_EQ(results,
            (std::vector<OVCallbackResult>{OVCallbackResultSuccess, OVCallbackResultFailure}));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(label, "com.orvanesdk.callback.manager");

  // Paused: queued from the work queue and answered 0; the replay delivers it.
  manager().pauseCallbackHandling();
  manager().handleFacebookLoginResultAsync(Json{{"b", 2}}, completion);
  env.runUntilIdle();
  EXPECT_EQ(results.back(), OVCallbackResultSuccess);
  EXPECT_EQ(manager().getPendingCallbackCount(), 1u);
  manager().resumeCallbackHandling();
  EXPECT_EQ(d->calls().back(), "fb {\"b\":2}");

  // Without asynchronous delivery the completion comes at once.
  results.clear();
  manager().setAsyncCallbackEnabled(false);
  manager().handleGenericCallbackAsync("FacebookLogin", Json(), completion);
  EXPECT_EQ(results, (std::vector<OVCallbackResult>{OVCallbackResultSuccess}));
}

TEST_F(OVLifecycleCallbackManagerTest, ACallbackHeldFromTheWorkQueueAfterTheReplayIsDelivered) {
  auto d = delegate({kFbSuccess, kProducts});
  std::vector<OVCallbackResult> results;
  // During the replay a receiver starts an asynchronous callback; its work-queue task finds the
  // replay running, so it is held, and must not be stranded once the replay is over.
  d->setDuringCall([&](const std::string& selector) {
    if (selector == kProducts) {
      manager().handleGenericCallbackAsync("FacebookLogin", "async",
                                           [&](OVCallbackResult r) { results.push_back(r); });
    }
  });
  manager().pauseCallbackHandling();
  manager().handleGetProductsResult(Json());
  manager().resumeCallbackHandling();
  env.runUntilIdle();
  EXPECT_EQ(d->calls(), (std::vector<std::string>{"products <null>", "fb async"}));
  EXPECT_EQ(manager().getPendingCallbackCount(), 0u);
  EXPECT_EQ(results, (std::vector<OVCallbackResult>{OVCallbackResultSuccess}));
}

// A receiver of an asynchronous delivery runs on the work queue and cannot wait for a barrier
// there: its pause and clear are queued behind it, its reads answer in place, and its resume runs
// on the main queue. Nothing waits for a queue it holds (the environment checks that).
TEST_F(OVLifecycleCallbackManagerTest,
       ControlCallsFromAnAsynchronousDeliveryDoNotWaitOnTheirQueue) {
  auto d = delegate({kFbSuccess, kProducts});
  std::function<void()> action;
  d->setDuringCall([&](const std::string& selector) {
    if (selector == kFbSuccess && action) action();
  });
  std::vector<std::string> seen;
  auto& m = manager();
  auto asyncLogin = [&] {
    m.handleGenericCallbackAsync("FacebookLogin", Json(), nullptr);
    env.runUntilIdle();
  };

  action = [&] {
    m.pauseCallbackHandling();
    seen.push_back("pause: paused=" + std::to_string(m.isCallbackHandlingPaused()));
  };
  asyncLogin();
  EXPECT_TRUE(m.isCallbackHandlingPaused());
  m.resumeCallbackHandling();

  m.queuePendingCallback("GetProducts", "queued", nullptr);
  action = [&] {
    m.resumeCallbackHandling();
    seen.push_back("resume: pending=" + std::to_string(m.getPendingCallbackCount()));
  };
  asyncLogin();
  EXPECT_EQ(d->calls().back(), "products queued");
  EXPECT_EQ(m.getPendingCallbackCount(), 0u);

  m.queuePendingCallback("GetProducts", "dropped", nullptr);
  action = [&] {
    m.clearPendingCallbacks();
    seen.push_back("clear: pending=" + std::to_string(m.getPendingCallbackCount()));
  };
  asyncLogin();
  EXPECT_EQ(m.getPendingCallbackCount(), 0u);

  EXPECT_EQ(seen,
            (std::vector<std::string>{"pause: paused=0", "resume: pending=1", "clear: pending=1"}));
}

TEST_F(OVLifecycleCallbackManagerTest, StatisticsAndTheirAverage) {
  EXPECT_FALSE(manager().getCallbackStatistics());
  manager().setStatisticsEnabled(true);
  auto d = delegate({kProducts});
  d->setDuringCall([this](const std::string&) {
    env.scheduler().setWallTime(platform::Clock::wallTime() + std::chrono::milliseconds(1500));
  });
  manager().handleGetProductsResult(Json());           // 1.5 s, handled
  manager().handleGenericCallback("Unknown", Json());  // failed
  const auto statistics = manager().getCallbackStatistics().value();
  EXPECT_EQ(statistics.totalCallbacks, 2u);
  EXPECT_EQ(statistics.successfulCallbacks, 1u);
  EXPECT_EQ(statistics.failedCallbacks, 1u);
  EXPECT_DOUBLE_EQ(statistics.totalProcessTime, 1.5);
  EXPECT_DOUBLE_EQ(statistics.averageProcessTime(), 1.5);
  EXPECT_EQ(statistics.description(),
            "<OVCallbackStatistics: total=2, success=1, failed=1, avgTime=1500.000ms>");
  EXPECT_TRUE(sameJson(manager().getPerformanceReport(), Json{{"totalCallbacks", 2},
                                                              {"successfulCallbacks", 1},
                                                              {"failedCallbacks", 1},
                                                              {"averageProcessTime", 1.5},
                                                              {"totalProcessTime", 1.5},
                                                              {"pendingCallbacks", 0},
                                                              {"callbackHandlingPaused", false},
                                                              {"asyncCallbackEnabled", true}}));
  manager().resetCallbackStatistics();
  EXPECT_EQ(manager().getCallbackStatistics()->totalCallbacks, 0u);
  EXPECT_EQ(OVCallbackStatistics{}.averageProcessTime(), 0);
}

TEST_F(OVLifecycleCallbackManagerTest, HistoryLogCapAndExport) {
  auto d = delegate({kProducts});
  manager().setDebugModeEnabled(true);
  EXPECT_EQ(manager().maxLogCount(), 500u);
  for (int i = 0; i < 5; ++i) {
    env.advance(std::chrono::seconds(1));
    manager().handleGenericCallback(i % 2 == 0 ? "GetProducts" : "Other",
                                    i == 4 ? Json() : Json(i));
  }
  env.runUntilIdle();
  const auto two = manager().getCallbackHistory(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].callbackType, "GetProducts");
  EXPECT_DOUBLE_EQ(two[0].timestamp, kStart + 5);
  EXPECT_EQ(two[1].callbackType, "Other");
  EXPECT_DOUBLE_EQ(two[1].timestamp, kStart + 4);
  EXPECT_EQ(two[1].data, Json(3));
  EXPECT_EQ(two[1].handlerCount, 1u);
  EXPECT_EQ(manager().getCallbackHistory(0).size(), 5u);

  const Json exported = Json::parse(manager().exportCallbackLogWithLimit(2).value());
  EXPECT_TRUE(sameJson(exported, Json{{"exportTime", kStart + 5},
                                      {"logCount", 2},
                                      {"logs",
                                       {{{"callbackType", "Other"},
                                         {"timestamp", kStart + 4},
                                         {"result", 2},
                                         {"duration", 0.0},
                                         {"handlerCount", 1},
                                         {"error", nullptr},
                                         {"hasData", 1}},
                                        {{"callbackType", "GetProducts"},
                                         {"timestamp", kStart + 5},
                                         {"result", 0},
                                         {"duration", 0.0},
                                         {"handlerCount", 1},
                                         {"error", nullptr},
                                         {"hasData", 0}}}}}));

  manager().setMaxLogCount(3);
  manager().handleGetProductsResult(Json());
  env.runUntilIdle();
  EXPECT_EQ(manager().getCallbackHistory(0).size(), 3u);
  EXPECT_EQ(manager().getDebugInfo()["logCount"], 3);
}

TEST_F(OVLifecycleCallbackManagerTest, AnExportThatCannotBeWrittenIsNone) {
  delegate({});
  manager().setDebugModeEnabled(true);
  manager().handleGenericCallback("bad \xff name", Json());
  env.runUntilIdle();
  EXPECT_EQ(manager().exportCallbackLogWithLimit(0), std::nullopt);
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleCallbackManager] Failed to export callback log as JSON: "));
}

TEST_F(OVLifecycleCallbackManagerTest, SettingsValidationAndDebugInformation) {
  EXPECT_TRUE(manager().asyncCallbackEnabled());
  EXPECT_FALSE(manager().statisticsEnabled());
  EXPECT_EQ(manager().callbackTimeout(), 10.0);
  EXPECT_TRUE(manager().validateManagerState());
  manager().setDebugModeEnabled(true);
  EXPECT_FALSE(env.log().contains("Debug mode"));  // this setter only stores
  manager().setCallbackTimeout(0);
  EXPECT_FALSE(manager().validateManagerState());
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleCallbackManager] Invalid callback timeout: 0.000000"));
  manager().setCallbackTimeout(-3);
  EXPECT_FALSE(manager().validateManagerState());
  manager().setCallbackTimeout(0.5);
  EXPECT_TRUE(manager().validateManagerState());

  manager().pauseCallbackHandling();
  manager().handleGenericCallback("X", Json());
  manager().simulateCallback("Y", Json());
  EXPECT_TRUE(env.log().contains("[OVLifecycleCallbackManager] Simulating callback: Y"));
  EXPECT_EQ(manager().getDebugInfo(), (Json{{"callbackHandlingPaused", true},
                                            {"asyncCallbackEnabled", true},
                                            {"statisticsEnabled", false},
                                            {"debugModeEnabled", true},
                                            {"callbackTimeout", 0.5},
                                            {"pendingCallbacks", 2},
                                            {"logCount", 0},
                                            {"maxLogCount", 500}}));
}

}  // namespace
}  // namespace orvane
