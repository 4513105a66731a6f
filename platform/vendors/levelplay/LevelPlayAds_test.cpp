/*
 * Drives rewarded and interstitial ads through load, show and close on the test clock, with
 * outcomes set through LevelPlayAdSandbox. One Recording serves both ad formats and turns
 * callbacks into strings, so a test compares both their order and their unit. The fixture provides
 * a visible window whose root controller the ads are shown on. Tests advance the clock, then call
 * take() to read the events since the previous take().
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/levelplay/LPMInterstitialAd.h"
#include "platform/vendors/levelplay/LPMRewardedAd.h"
#include "platform/vendors/levelplay/LevelPlayAdSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::levelplay {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Every callback, as "<name> <unit>".
struct Recording : LPMRewardedAdDelegate, LPMInterstitialAdDelegate {
  void didLoadAdWithAdInfo(const LPMAdInfo& info) override {
    add("load", info);
    lastInfo = info;
  }
  // A failed load brings no LPMAdInfo, so the unit comes from the argument and lastInfo keeps its
  // earlier value.
  void didFailToLoadAdWithAdUnitId(const std::string& unit, const Error& error) override {
    events.push_back("loadFail " + unit);
    lastError = error;
  }
  // Only load and display update lastInfo; after a click, reward or close it still holds the facts
  // of the display.
  void didDisplayAdWithAdInfo(const LPMAdInfo& info) override {
    add("display", info);
    lastInfo = info;
  }
  void didFailToDisplayAdWithAdInfo(const LPMAdInfo& info, const Error& error) override {
    add("displayFail", info);
    lastError = error;
  }
  void didClickAdWithAdInfo(const LPMAdInfo& info) override { add("click", info); }
  void didCloseAdWithAdInfo(const LPMAdInfo& info) override { add("close", info); }
  void didRewardAdWithAdInfo(const LPMAdInfo& info, const LPMReward&) override {
    add("reward", info);
  }
  void didRewardUserWithAdInfo(const LPMAdInfo& info) override { add("rewardUser", info); }

  // An info without a unit id is written as "?", for example "load ?", so the event still shows up
  // in a comparison.
  void add(const std::string& name, const LPMAdInfo& info) {
    events.push_back(name + " " + info.adUnitId.value_or("?"));
  }
  std::vector<std::string> events;
  LPMAdInfo lastInfo;
  Error lastError;
};

class LevelPlayAdsTest : public test::OrvaneTest {
 protected:
  // The base set-up runs first. The key window makes root the top-most controller, which the show
  // test expects again once the ad has closed.
  void SetUp() override {
    test::OrvaneTest::SetUp();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  // A moved-from vector has no specified content, so it is cleared explicitly; otherwise old
  // events could turn up in the next take().
  std::vector<std::string> take() {
    auto events = std::move(delegate->events);
    delegate->events.clear();
    return events;
  }

  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<Recording> delegate = std::make_shared<Recording>();
};

TEST_F(LevelPlayAdsTest, ALoadFillsAfterItsDelayWithTheScriptedFacts) {
  LevelPlayAdScript script;
  script.loadDelay = seconds(2);
  script.revenue = 0.5;
  script.adNetwork = "facebook";
  script.instanceId = "77";
  script.auctionId = "a-9";
  LevelPlayAdSandbox::setScript("unit-r", script);
  auto ad = std::make_shared<LPMRewardedAd>("unit-r");
  ad->setDelegate(delegate);
  ad->loadAd();
  // The second call comes while the first load is pending: both are recorded, but only one "load"
  // event follows.
  ad->loadAd();
  EXPECT_EQ(LevelPlayAdSandbox::recorder().count("loadAd"), 2u);
  // Stops at 1999 ms of the 2000 ms delay, so the next millisecond proves the exact moment of the
  // fill.
  env.advance(seconds(2) - milliseconds(1));
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(ad->isAdReady());
  env.advance(milliseconds(1));
  EXPECT_EQ(take(), std::vector<std::string>{"load unit-r"}) << "one load in flight at a time";
  EXPECT_TRUE(ad->isAdReady());
  EXPECT_EQ(delegate->lastInfo.revenue, 0.5);
  EXPECT_EQ(delegate->lastInfo.adNetwork, "facebook");
  EXPECT_EQ(delegate->lastInfo.instanceId, "77");
  EXPECT_EQ(delegate->lastInfo.auctionId, "a-9");
}

TEST_F(LevelPlayAdsTest, AFailedLoadReportsTheUnitAndError) {
  LevelPlayAdScript script;
  script.loadError = LPMError(kLPMErrorNoFill, "No fill");
  // No script is set for "unit-i" itself, so scriptFor falls back to this default.
  LevelPlayAdSandbox::setDefaultScript(script);
  auto ad = std::make_shared<LPMInterstitialAd>("unit-i");
  ad->setDelegate(delegate);
  ad->loadAd();
  // One second is well past the default loadDelay of 100 ms.
  env.advance(seconds(1));
  EXPECT_EQ(take(), std::vector<std::string>{"loadFail unit-i"});
  EXPECT_EQ(delegate->lastError.code, kLPMErrorNoFill);
  EXPECT_FALSE(ad->isAdReady());
}

TEST_F(LevelPlayAdsTest, AShowPresentsTheAdUIAndPlaysTheScript) {
  LevelPlayAdScript script;
  script.click = true;
  script.playDuration = seconds(15);
  LevelPlayAdSandbox::setDefaultScript(script);
  auto ad = std::make_shared<LPMRewardedAd>("unit-r");
  ad->setDelegate(delegate);
  ad->loadAd();
  env.advance(seconds(1));
  // Drops the "load" event so that the next comparison holds the display alone.
  take();
  ad->showAdWithViewController(root, "scene-1");
  // The display needs no clock advance; the 15 seconds of play are counted from it.
  env.runUntilIdle();
  EXPECT_EQ(take(), std::vector<std::string>{"display unit-r"});
  EXPECT_EQ(delegate->lastInfo.placementName, "scene-1");
  EXPECT_FALSE(ad->isAdReady()) << "used up";
  ASSERT_TRUE(LevelPlayAdSandbox::adController());
  EXPECT_EQ(ui::ApplicationWindows::topMostViewController()->className(),
            "LPMFullscreenAdViewController");
  env.advance(seconds(15));
  // The order matters: the click first, then both reward callbacks, and the close last.
  EXPECT_EQ(take(), (std::vector<std::string>{"click unit-r", "reward unit-r", "rewardUser unit-r",
                                              "close unit-r"}));
  EXPECT_FALSE(LevelPlayAdSandbox::adController()) << "dismissed at the close";
  EXPECT_EQ(ui::ApplicationWindows::topMostViewController(), root);
  const auto shows = LevelPlayAdSandbox::recorder().callsNamed("showAd");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].arguments["placementName"], "scene-1");
  EXPECT_EQ(shows[0].arguments["viewController"], "UIViewController");
}

TEST_F(LevelPlayAdsTest, WithoutACloseTheUIStaysUntilATestDismissesIt) {
  LevelPlayAdScript script;
  script.close = false;
  LevelPlayAdSandbox::setDefaultScript(script);
  auto ad = std::make_shared<LPMInterstitialAd>("unit-i");
  ad->setDelegate(delegate);
  ad->loadAd();
  env.advance(seconds(1));
  ad->showAdWithViewController(root, "s");
  // Sixty seconds is twice the default playDuration of 30 seconds, so a scripted close would have
  // arrived by now. The load event is still in the list because nothing was taken after the load.
  env.advance(seconds(60));
  EXPECT_EQ(take(), (std::vector<std::string>{"load unit-i", "display unit-i"}))
      << "no reward for an interstitial, no close";
  EXPECT_TRUE(LevelPlayAdSandbox::dismissAdUI());
  EXPECT_FALSE(LevelPlayAdSandbox::adController());
  EXPECT_FALSE(LevelPlayAdSandbox::dismissAdUI());
  // Dismissing the UI must not set off a late close either.
  env.advance(seconds(60));
  EXPECT_TRUE(take().empty());
}

// Covers three causes in turn: nothing loaded, no controller to present on, and a scripted display
// error. Each reports exactly one displayFail.
TEST_F(LevelPlayAdsTest, ShowsThatCannotHappenFailToDisplay) {
  auto ad = std::make_shared<LPMRewardedAd>("unit-r");
  ad->setDelegate(delegate);
  ad->showAdWithViewController(root, "s");
  env.runUntilIdle();
  EXPECT_EQ(take(), std::vector<std::string>{"displayFail unit-r"});
  EXPECT_EQ(delegate->lastError.code, kLPMErrorShowNotReady);

  ad->loadAd();
  env.advance(seconds(1));
  take();
  ad->showAdWithViewController(nullptr, "s");
  env.runUntilIdle();
  EXPECT_EQ(take(), std::vector<std::string>{"displayFail unit-r"});
  EXPECT_EQ(delegate->lastError.code, kLPMErrorShowNoViewController);
  // The refused show does not use up the loaded ad, which is why the next case can show it without
  // another load.
  EXPECT_TRUE(ad->isAdReady()) << "still there";

  LevelPlayAdScript script;
  script.displayError = LPMError(1030, "Display failed");
  // Set after the load and still effective, so a show follows the script in force when it is made,
  // not the one its load used.
  LevelPlayAdSandbox::setScript("unit-r", script);
  ad->showAdWithViewController(root, "s");
  env.runUntilIdle();
  EXPECT_EQ(take(), std::vector<std::string>{"displayFail unit-r"});
  EXPECT_EQ(delegate->lastError.code, 1030);
  EXPECT_FALSE(LevelPlayAdSandbox::adController());
}

TEST_F(LevelPlayAdsTest, ADroppedAdObjectCallsNothing) {
  auto ad = std::make_shared<LPMRewardedAd>("unit-r");
  ad->setDelegate(delegate);
  ad->loadAd();
  // Releases the only owner before the 100 ms load delay has passed. The delegate stays alive in
  // the fixture, so the silence comes from the ad object being gone.
  ad.reset();
  env.advance(seconds(1));
  EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace orvane::platform::vendors::levelplay
