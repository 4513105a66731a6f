/*
 * Drives the controller's delegate callbacks directly and checks what reaches the script, the log,
 * the progress views and the audio session. Messages and follow-up work travel through queues, so
 * a test makes its calls, runs the environment until it is idle and then looks at the results. A
 * table covers the message for each kind of outcome, and the other tests cover order: across
 * threads, between a message and its view, and between a message and the audio reset. Two of them
 * replace the script's iOSSendMsg function, so that the state is recorded at the moment a message
 * arrives.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ScriptEngine.h"
#include "platform/system/AudioSession.h"
#include "shell/AppController.h"
#include "shell/ProgressViews.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using platform::AudioSession;

// One error serves all the failure cases, because the messages to the script carry neither its
// code nor its text.
const Error kError{"OVAdError", 204, "no fill"};

// Every test starts with a launched app and its controller, so the delegate methods can be called
// as the SDK would call them.
class AppControllerAdsTest : public test::ShellTest {
 protected:
  void SetUp() override {
    // The base class sets up first, then the app is launched, and only then is the controller
    // fetched.
    ShellTest::SetUp();
    launch();
    app = controller();
  }

  // The messages one delegate call sends, once they have reached the script.
  std::vector<std::string> sentBy(const std::function<void(AppController&)>& call) {
    // Messages pile up over a test. Remembering the count lets the result hold just those of this
    // call, so many calls can share one app.
    const size_t before = messages().size();
    call(*app);
    // Delivery is queued, so a list read before this point could lack the messages of the call.
    env.runUntilIdle();
    auto all = messages();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  std::shared_ptr<AppController> app;
};

TEST_F(AppControllerAdsTest, TheMessageTable) {
  using Messages = std::vector<std::string>;
  // An empty list of messages is a claim too: that callback must send the script nothing.
  struct Case {
    const char* name;
    std::function<void(AppController&)> call;
    Messages sent;
  };
  const std::vector<Case> cases = {
      {"start", [](AppController& c) { c.didStartRewardedVideo(nullptr, "ad1"); }, {"playAds"}},
      {"show rewarded",
       [](AppController& c) { c.didShowRewardedVideoForScene(nullptr, "SCENE", "ad1"); },
       {"playAds"}},
      {"show interstitial",
       [](AppController& c) { c.didShowInterstitialForScene(nullptr, "SCENE", "ad2"); },
       {"playAds"}},
      {"complete",
       [](AppController& c) { c.didCompleteRewardedVideo(nullptr, "ad1", Json::object()); },
       {"rewardPlayEnd", "playAdsEnd"}},
      {"close rewarded",
       [](AppController& c) { c.didCloseRewardedVideoForScene(nullptr, "SCENE", "ad1", true); },
       {"rewardPlayEnd", "playAdsEnd"}},
      {"close not rewarded",
       [](AppController& c) { c.didCloseRewardedVideoForScene(nullptr, "SCENE", "ad1", false); },
       {}},
      {"fail rewarded",
       [](AppController& c) { c.didFailToShowRewardedVideoForScene(nullptr, "SCENE", kError); },
       {"rewardad_fail"}},
      {"close interstitial",
       [](AppController& c) { c.didCloseInterstitialForScene(nullptr, "SCENE", "ad2"); },
       {"playAdsEnd", "interstitialClose"}},
      {"fail interstitial",
       [](AppController& c) { c.didFailToShowInterstitialForScene(nullptr, "SCENE", kError); },
       {"interstitialClose"}},
      {"purchase",
       [](AppController& c) { c.didSuccessInAppPurchase(nullptr, "gem.pack", "1000001"); },
       {"iOSBuySendMsg-gem.pack-1000001"}},
      {"purchase failed",
       [](AppController& c) { c.didFailInAppPurchase(nullptr, "gem.pack", kError); },
       {"iOSBuySendMsg-0"}},
      {"restored",
       [](AppController& c) { c.didSuccessRestoreInAppPurchase(nullptr, "no.ads", "2000002"); },
       {"iOSBuySendMsg-no.ads-2000002"}},
      {"restore began", [](AppController& c) { c.didBeginRestoreInAppPurchase(nullptr, ""); }, {}},
      {"restore failed",
       [](AppController& c) { c.didFailRestoreInAppPurchase(nullptr, "", kError); },
       {}},
      {"empty product list",
       [](AppController& c) { c.didReceiveProductList(nullptr, {}); },
       {"gaiIOSProductList-"}},
      {"product list",
       [](AppController& c) {
         // The message takes the id, the price and the currency, the last from the locale text:
         // "en_US@currency=USD" gives "USD". Title and description do not appear in it.
         c.didReceiveProductList(nullptr,
                                 {{"gem", "Gems", "Shiny", 0.99, "en_US@currency=USD", {}, {}},
                                  {"vip", "VIP", "More", 4.99, "en_US@currency=USD", {}, {}}});
       },
       {"gaiIOSProductList-gem:0.99:USD-vip:4.99:USD"}},
      {"load", [](AppController& c) { c.didLoadAd(nullptr, "ad1", "rewarded_video"); }, {}},
      {"banner", [](AppController& c) { c.didShowBannerForScene(nullptr, "BANNER", "ad3"); }, {}},
      {"splash",
       [](AppController& c) { c.didCloseSplashAdForScene(nullptr, "SPLASH", "ad4", true); },
       {}},
      {"native", [](AppController& c) { c.onNativeShow("NATIVE", 2); }, {}},
      {"consent", [](AppController& c) { c.didUpdateATTStatus(nullptr, 3); }, {}},
      {"facebook", [](AppController& c) { c.ovFacebookLoginCancel(); }, {}},
      {"products failed",
       [](AppController& c) { c.didFailToReceiveProductList(nullptr, kError); },
       {}},
  };
  // The cases run in order on the same controller, and the name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(sentBy(c.call), c.sent) << c.name;
}

// Pins that the two callbacks act independently: each sends its own pair, and the second pair is
// not held back because the first has gone out.
TEST_F(AppControllerAdsTest, ACompletionThenARewardedCloseSendsTheEndTwice) {
  EXPECT_EQ(
      sentBy([](AppController& c) {
        c.didCompleteRewardedVideo(nullptr, "ad1", Json::object());
        c.didCloseRewardedVideoForScene(nullptr, "SCENE", "ad1", true);
      }),
      (std::vector<std::string>{"rewardPlayEnd", "playAdsEnd", "rewardPlayEnd", "playAdsEnd"}));
}

TEST_F(AppControllerAdsTest, DelegateCallsFromOtherThreadsReachTheScriptInOrderUnchanged) {
  // Three mebibytes of text, to show that a long message arrives whole.
  const std::string big(3 * 1024 * 1024, 't');
  // Quotes, a backslash, line breaks, U+2028 and a null byte would all upset a message pasted
  // carelessly into script source. The length is given for the last piece because a string made
  // from the plain literal would end at the null.
  const std::string product = "pack \"A\" 'B' \\ \n\r\u2028" + std::string("\0z", 2);
  std::thread store([&] {
    app->didShowRewardedVideoForScene(nullptr, "SCENE", "ad1");
    app->didCloseRewardedVideoForScene(nullptr, "SCENE", "ad1", true);
    app->didSuccessInAppPurchase(nullptr, product, big);
    app->didFailInAppPurchase(nullptr, product, kError);
  });
  // Joined before the queues are run, so all four calls have been made by the time delivery is
  // checked.
  store.join();
  env.runUntilIdle();
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"playAds", "rewardPlayEnd", "playAdsEnd",
                                      "iOSBuySendMsg-" + product + "-" + big, "iOSBuySendMsg-0"}));
}

// Checks that the instance senders log a message's kind or size but not its content.
TEST_F(AppControllerAdsTest, TheSenderLogsShowOnlyTheKind) {
  app->didSuccessInAppPurchase(nullptr, "gem.pack", "1000001");
  AppController::sendUserMsg("{\"cmd\":\"save\",\"data\":\"level 7\"}");
  AppController::senDcosJsString2("onLogin|1|login_success");
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("senDcosJsString---iOSBuySendMsg"));
  EXPECT_FALSE(env.log().contains("1000001"));
  // The count is that of the JSON text sent above, 31 bytes with its braces and quotes.
  EXPECT_TRUE(env.log().contains("sendUserMsg---(31 bytes)"));
  EXPECT_FALSE(env.log().contains("level 7"));
  // The class sender writes no line of its own.
  EXPECT_FALSE(env.log().contains("onLogin"));
  // The script receives a function name with one argument. The two senders use different
  // functions, and their messages arrive in the order sent.
  EXPECT_EQ(received().back(), Json::array({"iOSSendMsg", "onLogin|1|login_success"}));
  EXPECT_EQ(received()[received().size() - 2],
            Json::array({"iOSSendUserMsg", "{\"cmd\":\"save\",\"data\":\"level 7\"}"}));
}

TEST_F(AppControllerAdsTest, ThePurchaseViewGoesOnlyAfterTheScriptHasTheMessage) {
  auto& engine = platform::engine::ScriptEngine::getInstance();
  ASSERT_TRUE(engine.registerFunction("purchaseViewUp", [](const std::vector<Json>&) {
    // Called from the script when a message arrives, so it reports whether the view is up at that
    // very moment.
    return Json(ProgressViews::sharedInstance().purchaseProgressView() != nullptr);
  }));
  ASSERT_TRUE(engine
                  .evaluate("var viewUp = [];"
                            "function iOSSendMsg(m) { viewUp.push(purchaseViewUp()); }")
                  .ok);
  for (bool success : {true, false}) {
    ProgressViews::sharedInstance().showPurchaseProgressView();
    if (success) {
      app->didSuccessInAppPurchase(nullptr, "gem", "1");
    } else {
      app->didFailInAppPurchase(nullptr, "gem", kError);
    }
    // Still up straight after the callback, since the dismissal is only posted; it goes once the
    // queue has run.
    EXPECT_NE(ProgressViews::sharedInstance().purchaseProgressView(), nullptr);
    env.runUntilIdle();
    EXPECT_EQ(ProgressViews::sharedInstance().purchaseProgressView(), nullptr);
  }
  // One entry for the success and one for the failure: the view was up both times the script was
  // told.
  EXPECT_EQ(engine.evaluate("viewUp").value, Json::parse("[true, true]"));
}

// Each message is recorded with the number of audio calls made so far. The interstitial close
// gives 0 at "playAdsEnd" and 2 at "interstitialClose". The completion's two messages still see 2,
// its reset brings the count to 4, and the following "playAds" sees that.
TEST_F(AppControllerAdsTest, TheAudioIsResetAfterEveryAdsEndBeforeTheNextMessage) {
  auto& engine = platform::engine::ScriptEngine::getInstance();
  ASSERT_TRUE(engine.registerFunction("audioCalls", [](const std::vector<Json>&) {
    return Json(static_cast<int64_t>(AudioSession::Sandbox::calls().size()));
  }));
  ASSERT_TRUE(engine
                  .evaluate("var seen = [];"
                            "function iOSSendMsg(m) { seen.push(m + ' ' + audioCalls()); }")
                  .ok);
  app->didCloseInterstitialForScene(nullptr, "SCENE", "ad2");
  app->didCompleteRewardedVideo(nullptr, "ad1", Json::object());
  app->didShowInterstitialForScene(nullptr, "SCENE", "ad2");
  env.runUntilIdle();
  // Each reset is two calls: the category, then the activation.
  EXPECT_EQ(engine.evaluate("seen").value,
            Json::parse(R"(["playAdsEnd 0", "interstitialClose 2", "rewardPlayEnd 2",
                            "playAdsEnd 2", "playAds 4"])"));
  const auto calls = AudioSession::Sandbox::calls();
  ASSERT_EQ(calls.size(), 4u);
  // Steps by two because every reset leaves a pair, and the order within the pair matters:
  // category first, activation second.
  for (size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_EQ(calls[i].kind, AudioSession::Sandbox::Call::Kind::SetCategory);
    EXPECT_EQ(calls[i].category, AudioSession::kCategoryAmbient);
    EXPECT_EQ(calls[i].mode, AudioSession::kModeDefault);
    EXPECT_EQ(calls[i].options, AudioSession::kMixWithOthers);
    EXPECT_EQ(calls[i + 1].kind, AudioSession::Sandbox::Call::Kind::SetActive);
    EXPECT_TRUE(calls[i + 1].active);
    EXPECT_EQ(calls[i + 1].options, AudioSession::kNotifyOthersOnDeactivation);
  }
  EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::kCategoryAmbient);
  EXPECT_TRUE(AudioSession::sharedInstance().isActive());
}

TEST_F(AppControllerAdsTest, AnAudioErrorIsLoggedAndStopsTheReset) {
  const Error refused{"NSOSStatusErrorDomain", 560557684, "session busy"};
  AudioSession::Sandbox::setCategoryError(refused);
  app->didCloseInterstitialForScene(nullptr, "SCENE", "ad2");
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("Error setting category: " + refused.description()));
  ASSERT_EQ(AudioSession::Sandbox::calls().size(), 1u);  // no activation tried

  // Clears the recorded calls and the category error, so the second half counts from zero. This
  // time the category is set and the activation fails, which makes two calls.
  AudioSession::Sandbox::reset();
  AudioSession::Sandbox::setActivationError(refused);
  app->didCloseRewardedVideoForScene(nullptr, "SCENE", "ad1", true);
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("Error activating session: " + refused.description()));
  EXPECT_EQ(AudioSession::Sandbox::calls().size(), 2u);
  // The messages went out all the same.
  EXPECT_EQ(messages(), (std::vector<std::string>{"playAdsEnd", "interstitialClose",
                                                  "rewardPlayEnd", "playAdsEnd"}));
}

// The delegate has one optional method that the controller leaves out. A sender that asks by
// selector gets false for it and does not take the call as delivered.
TEST_F(AppControllerAdsTest, AllButTheStorePageAreImplemented) {
  EXPECT_FALSE(app->respondsToSelector("ovAppStoreOpenDidFinishWithResult:error:"));
  // A sender that asks first reaches the shell.
  std::weak_ptr<OVAdDelegate> delegate = app;
  EXPECT_TRUE(OVAdDelegate::send(delegate, "ovAdManager:didStartRewardedVideo:",
                                 [](OVAdDelegate& d) { d.didStartRewardedVideo(nullptr, "ad"); }));
  EXPECT_FALSE(
      OVAdDelegate::send(delegate, "ovAppStoreOpenDidFinishWithResult:error:", [](OVAdDelegate& d) {
        d.ovAppStoreOpenDidFinishWithResult(0, {});
      }));
}

}  // namespace
}  // namespace orvane::shell
