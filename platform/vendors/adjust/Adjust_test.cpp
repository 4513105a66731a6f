#include "platform/vendors/adjust/Adjust.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Description.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/vendors/adjust/AdjustDelegate.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::adjust {
namespace {

using namespace std::chrono_literals;

// Notes every callback with the thread it came on. Callbacks may come from a real thread.
class RecordingDelegate : public AdjustDelegate {
 public:
  struct Heard {
    std::string what;
    Json detail;
    bool onMainThread = false;
    std::thread::id thread;
  };

  void attributionChanged(const std::optional<AdjustAttribution>& attribution) override {
    note("attribution", attribution ? attribution->toDictionary() : Json(nullptr));
  }
  void eventTrackingSucceeded(const AdjustEventSuccess& success) override {
    note("eventSucceeded", success.toDictionary());
  }
  void eventTrackingFailed(const AdjustEventFailure& failure) override {
    note("eventFailed", failure.toDictionary());
  }
  void sessionTrackingSucceeded(const AdjustSessionSuccess& success) override {
    note("sessionSucceeded", success.toDictionary());
  }
  void sessionTrackingFailed(const AdjustSessionFailure& failure) override {
    note("sessionFailed", failure.toDictionary());
  }

  std::vector<Heard> heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  size_t count() const { return heard().size(); }

 private:
  void note(std::string what, Json detail) {
    std::lock_guard lock(mutex_);
    heard_.push_back(Heard{std::move(what), std::move(detail), dispatch::isMainThread(),
                           std::this_thread::get_id()});
  }

  mutable std::mutex mutex_;
  std::vector<Heard> heard_;
};

AdjustAttribution attribution(std::string network, std::string campaign) {
  AdjustAttribution a;
  a.network = std::move(network);
  a.campaign = std::move(campaign);
  return a;
}

class AdjustTest : public test::OrvaneTest {
 protected:
  void SetUp() override { AdjustSandbox::reset(); }
  void TearDown() override { AdjustSandbox::reset(); }

  void start() {
    AdjustConfig config("app-token-123456", AdjustEnvironment::Production);
    config.logLevel = AdjustLogLevel::Verbose;
    config.attConsentWaitingInterval = 10;
    config.delegate = delegate;
    Adjust::initSdk(config);
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AdjustTest, RecordsTheStartParametersAndEventsInOrder) {
  Adjust::addGlobalPartnerParameter("early", "kept");
  start();
  Adjust::initSdk(AdjustConfig("other-token", AdjustEnvironment::Sandbox));
  Adjust::addGlobalPartnerParameter("fb_country", "abc");
  Adjust::addGlobalPartnerParameter("", "ignored");
  Adjust::addGlobalCallbackParameter("sdk_version_name", "");
  Adjust::addGlobalCallbackParameter("ta_distinct_id", "d1");

  AdjustEvent event("tok1");
  event.addPartnerParameter("fb_country", "own");
  event.addPartnerParameter("level", "3");
  event.addCallbackParameter("order_id", "T1");
  event.setRevenue(0.99, "USD");
  event.setDeduplicationId("T1");
  Adjust::trackEvent(event);

  const auto config = AdjustSandbox::startedConfig();
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->appToken, "app-token-123456");
  EXPECT_EQ(AdjustSandbox::recorder().names(),
            (std::vector<std::string>{"addGlobalPartnerParameter", "initSdk", "initSdk",
                                      "addGlobalPartnerParameter", "addGlobalPartnerParameter",
                                      "addGlobalCallbackParameter", "addGlobalCallbackParameter",
                                      "trackEvent"}));
  const auto calls = AdjustSandbox::recorder().calls();
  EXPECT_EQ(calls[1].arguments, Json({{"appToken", "app-token-123456"},
                                      {"environment", "production"},
                                      {"logLevel", 1},
                                      {"attConsentWaitingInterval", 10},
                                      {"hasDelegate", true}}));
  EXPECT_EQ(calls[3].arguments, Json({{"key", "fb_country"}, {"value", "abc"}}));
  EXPECT_EQ(calls[7].arguments,
            Json({{"eventToken", "tok1"},
                  {"revenue", 0.99},
                  {"currency", "USD"},
                  {"partnerParameters", {{"fb_country", "own"}, {"level", "3"}}},
                  {"callbackParameters", {{"order_id", "T1"}}},
                  {"deduplicationId", "T1"}}));

  const auto sent = AdjustSandbox::trackedEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sameJson(sent[0].partnerParameters,
                       {{"early", "kept"}, {"fb_country", "own"}, {"level", "3"}}));
  EXPECT_TRUE(sameJson(sent[0].callbackParameters,
                       {{"sdk_version_name", ""}, {"ta_distinct_id", "d1"}, {"order_id", "T1"}}));
}

TEST_F(AdjustTest, AdRevenueRecordsEveryFieldAndIsSentOnlyOnceStarted) {
  AdjustAdRevenue early("ironsource_sdk");
  early.setRevenue(0.5, "USD");
  Adjust::trackAdRevenue(early);
  EXPECT_TRUE(AdjustSandbox::trackedAdRevenues().empty()) << "not started";

  start();
  Adjust::addGlobalPartnerParameter("fb_country", "abc");
  AdjustAdRevenue revenue("applovin_max_sdk");
  revenue.setRevenue(0.0123, "USD");
  revenue.setAdImpressionsCount(1);
  revenue.setAdRevenueNetwork("Meta");
  revenue.setAdRevenueUnit("unit-1");
  revenue.setAdRevenuePlacement("level_win");
  revenue.addPartnerParameter("ad_format", "REWARDED");
  revenue.addPartnerParameter("", "ignored");
  revenue.addCallbackParameter("auctionId", "a-1");
  Adjust::trackAdRevenue(revenue);

  const auto calls = AdjustSandbox::recorder().callsNamed("trackAdRevenue");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments, Json({{"source", "ironsource_sdk"},
                                      {"revenue", 0.5},
                                      {"currency", "USD"},
                                      {"partnerParameters", Json::object()},
                                      {"callbackParameters", Json::object()}}));
  EXPECT_EQ(calls[1].arguments, Json({{"source", "applovin_max_sdk"},
                                      {"revenue", 0.0123},
                                      {"currency", "USD"},
                                      {"adImpressionsCount", 1},
                                      {"adRevenueNetwork", "Meta"},
                                      {"adRevenueUnit", "unit-1"},
                                      {"adRevenuePlacement", "level_win"},
                                      {"partnerParameters", {{"ad_format", "REWARDED"}}},
                                      {"callbackParameters", {{"auctionId", "a-1"}}}}));
  const auto sent = AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].source, "applovin_max_sdk");
  EXPECT_TRUE(
      sameJson(sent[0].partnerParameters, {{"fb_country", "abc"}, {"ad_format", "REWARDED"}}));
}

TEST_F(AdjustTest, GlobalParametersCanBeRemovedOneOrAll) {
  start();
  Adjust::addGlobalPartnerParameter("a", "1");
  Adjust::addGlobalPartnerParameter("b", "2");
  Adjust::addGlobalCallbackParameter("c", "3");
  Adjust::addGlobalCallbackParameter("d", "4");
  Adjust::removeGlobalPartnerParameter("a");
  Adjust::removeGlobalCallbackParameters();
  EXPECT_EQ(AdjustSandbox::globalPartnerParameters(), Json({{"b", "2"}}));
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters(), Json::object());
  Adjust::removeGlobalPartnerParameters();
  Adjust::addGlobalCallbackParameter("e", "5");
  Adjust::removeGlobalCallbackParameter("e");
  EXPECT_EQ(AdjustSandbox::globalPartnerParameters(), Json::object());
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters(), Json::object());
}

TEST_F(AdjustTest, SendsNothingAndAnswersNoneBeforeTheStart) {
  Adjust::trackEvent(AdjustEvent("tok1"));
  AdjustSandbox::setAttribution(attribution("Organic", "c"));
  std::optional<std::optional<AdjustAttribution>> gotAttribution;
  std::optional<std::optional<std::string>> gotAdid;
  Adjust::attributionWithCompletion([&](const auto& a) { gotAttribution = a; });
  Adjust::adidWithCompletion([&](const auto& adid) { gotAdid = adid; });
  env.runUntilIdle();

  EXPECT_TRUE(AdjustSandbox::trackedEvents().empty());
  ASSERT_TRUE(gotAttribution && gotAdid);
  EXPECT_FALSE(gotAttribution->has_value());
  EXPECT_FALSE(gotAdid->has_value());

  Adjust::initSdk(AdjustConfig("", AdjustEnvironment::Production));
  EXPECT_FALSE(AdjustSandbox::isStarted());
  EXPECT_TRUE(env.log().contains("Adjust: start refused"));
  start();
  Adjust::trackEvent(AdjustEvent(""));
  EXPECT_TRUE(AdjustSandbox::trackedEvents().empty());
  EXPECT_EQ(AdjustSandbox::recorder().count("trackEvent"), 2u);
}

TEST_F(AdjustTest, AnswersTheRequestsAsTheSandboxSays) {
  start();
  AdjustSandbox::setAttribution(attribution("Facebook", "spring"));
  AdjustSandbox::setAdid("adid-7");

  // Inline: before the request returns, on the caller's thread.
  AdjustSandbox::setAdidDelivery(SandboxDelivery::inlineCall());
  std::optional<std::string> adid;
  Adjust::adidWithCompletion([&](const auto& answer) { adid = answer; });
  EXPECT_EQ(adid, "adid-7");

  // At once on the global queue: only when the queue runs, never on the main thread.
  std::optional<AdjustAttribution> got;
  bool onMain = true;
  Adjust::attributionWithCompletion([&](const auto& answer) {
    got = answer;
    onMain = dispatch::isMainThread();
  });
  EXPECT_FALSE(got.has_value());
  env.runUntilIdle();
  EXPECT_EQ(got, attribution("Facebook", "spring"));
  EXPECT_FALSE(onMain);

  // Late: after the virtual delay, not before.
  AdjustSandbox::setAdidDelivery(SandboxDelivery::after(3s));
  adid.reset();
  Adjust::adidWithCompletion([&](const auto& answer) { adid = answer; });
  env.advance(2999ms);
  EXPECT_FALSE(adid.has_value());
  env.advance(1ms);
  EXPECT_EQ(adid, "adid-7");

  // Never: the completion is dropped.
  AdjustSandbox::setAdidDelivery(SandboxDelivery::never());
  bool called = false;
  Adjust::adidWithCompletion([&](const auto&) { called = true; });
  env.advance(1h);
  EXPECT_FALSE(called);

  // A missing adid is answered as none.
  AdjustSandbox::setAdidDelivery(SandboxDelivery::now());
  AdjustSandbox::setAdid(std::nullopt);
  std::optional<std::optional<std::string>> none;
  Adjust::adidWithCompletion([&](const auto& answer) { none = answer; });
  env.runUntilIdle();
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

TEST_F(AdjustTest, AnswersFromARealThreadThatTheTestWaitsFor) {
  start();
  AdjustSandbox::setAdid("adid-thread");
  AdjustSandbox::setAttributionDelivery(SandboxDelivery::realThread());
  AdjustSandbox::setAdidDelivery(SandboxDelivery::realThread());

  std::mutex mutex;
  std::optional<std::string> adid;
  std::thread::id answeredOn;
  std::atomic<int> answers{0};
  Adjust::adidWithCompletion([&](const auto& answer) {
    std::lock_guard lock(mutex);
    adid = answer;
    answeredOn = std::this_thread::get_id();
    ++answers;
  });
  Adjust::attributionWithCompletion([&](const auto&) { ++answers; });

  ASSERT_TRUE(env.runUntil([&] { return answers.load() == 2; }));
  AdjustSandbox::joinThreads();
  std::lock_guard lock(mutex);
  EXPECT_EQ(adid, "adid-thread");
  EXPECT_NE(answeredOn, std::this_thread::get_id());
  // The token was given back: nothing stays outstanding.
  EXPECT_TRUE(env.runUntilIdle());
}

TEST_F(AdjustTest, FiresEveryDelegateCallbackOffTheMainThread) {
  start();
  AdjustSandbox::fireAttributionChanged(attribution("Organic", "none"));
  AdjustEventSuccess success;
  success.eventToken = "tok1";
  success.message = "Event tracked";
  AdjustSandbox::fireEventTrackingSucceeded(success);
  AdjustEventFailure failure;
  failure.eventToken = "tok2";
  failure.willRetry = true;
  AdjustSandbox::fireEventTrackingFailed(failure);
  AdjustSandbox::fireSessionTrackingSucceeded(AdjustSessionSuccess{});
  AdjustSandbox::fireSessionTrackingFailed(AdjustSessionFailure{}, SandboxDelivery::after(1s));
  EXPECT_EQ(delegate->count(), 0u);

  env.runUntilIdle();
  EXPECT_EQ(delegate->count(), 4u);
  env.advance(1s);
  const auto heard = delegate->heard();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[0].what, "attribution");
  EXPECT_EQ(heard[0].detail, Json({{"network", "Organic"}, {"campaign", "none"}}));
  EXPECT_EQ(heard[1].what, "eventSucceeded");
  EXPECT_EQ(heard[1].detail["eventToken"], "tok1");
  EXPECT_EQ(heard[2].what, "eventFailed");
  EXPECT_EQ(heard[2].detail["willRetry"], true);
  EXPECT_EQ(heard[3].what, "sessionSucceeded");
  EXPECT_EQ(heard[4].what, "sessionFailed");
  for (const auto& h : heard) EXPECT_FALSE(h.onMainThread) << h.what;

  // The new attribution is what the service answers from now on.
  std::optional<AdjustAttribution> current;
  Adjust::attributionWithCompletion([&](const auto& answer) { current = answer; });
  env.runUntilIdle();
  EXPECT_EQ(current, attribution("Organic", "none"));
}

TEST_F(AdjustTest, DelegateCallbacksReachOnlyALiveDelegateOfAStartedInstance) {
  AdjustSandbox::fireAttributionChanged(attribution("Organic", "x"));
  env.runUntilIdle();
  EXPECT_EQ(delegate->count(), 0u);  // not started

  start();
  AdjustSandbox::fireAttributionChanged(std::nullopt, SandboxDelivery::realThread());
  ASSERT_TRUE(env.runUntil([&] { return delegate->count() == 1; }));
  AdjustSandbox::joinThreads();
  EXPECT_EQ(delegate->heard()[0].detail, Json(nullptr));
  EXPECT_NE(delegate->heard()[0].thread, std::this_thread::get_id());

  // A delegate that goes away before the callback runs hears nothing and nothing breaks.
  AdjustSandbox::fireEventTrackingSucceeded(AdjustEventSuccess{});
  std::weak_ptr<RecordingDelegate> weak = delegate;
  delegate.reset();
  env.runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

TEST_F(AdjustTest, ARestartForgetsTheInstanceAndItsParametersButNotWhatWasSent) {
  start();
  Adjust::addGlobalPartnerParameter("fb_country", "abc");
  Adjust::trackEvent(AdjustEvent("tok1"));
  env.restart();
  EXPECT_FALSE(AdjustSandbox::isStarted());
  EXPECT_EQ(AdjustSandbox::globalPartnerParameters(), Json::object());
  EXPECT_EQ(AdjustSandbox::trackedEvents().size(), 1u);
}

}  // namespace
}  // namespace orvane::platform::vendors::adjust
