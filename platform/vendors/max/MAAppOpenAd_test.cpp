/*
 * Drives app-open ads through load, show and hide on the test environment's clock, checking the
 * order of the delegate's callbacks. The first test leaves the sandbox at its defaults and also
 * checks the recorded calls. The second gives three units different scripts, so that one object's
 * delay, wait or failure can be seen not to disturb the others.
 */
#include "platform/vendors/max/MAAppOpenAd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::max {
namespace {

using std::chrono::seconds;

// Every callback as "<name> <unit>".
struct Recording : MAAdDelegate, MAAdRevenueDelegate {
  void didLoadAd(const MAAd& ad) override { add("load", ad); }
  void didFailToLoadAdForAdUnitIdentifier(const std::string& unit, const MAError& e) override {
    // A failed load comes with a unit and no ad, so add() does not fit; the code is kept in the
    // text.
    events.push_back("loadFail " + unit + " " + std::to_string(e.code));
  }
  void didDisplayAd(const MAAd& ad) override { add("display", ad); }
  void didFailToDisplayAd(const MAAd& ad, const MAError&) override { add("displayFail", ad); }
  void didClickAd(const MAAd& ad) override { add("click", ad); }
  void didHideAd(const MAAd& ad) override { add("hide", ad); }
  void didPayRevenueForAd(const MAAd& ad) override { add("revenue", ad); }
  void add(const std::string& name, const MAAd& ad) {
    events.push_back(name + " " + ad.adUnitIdentifier);
  }
  std::vector<std::string> events;
};

class AppOpenAdTest : public test::OrvaneTest {
 protected:
  std::shared_ptr<MAAppOpenAd> make(const std::string& unit) {
    auto ad = MAAppOpenAd::make(unit);
    ad->setDelegate(delegate);
    ad->setRevenueDelegate(delegate);
    return ad;
  }
  // The ads hold their ad delegate weakly, so the fixture has to own it.
  std::shared_ptr<Recording> delegate = std::make_shared<Recording>();
};

TEST_F(AppOpenAdTest, LoadsReadinessAndShowsAreRecorded) {
  auto ad = make("ao-1");
  // Asked before the load, which puts a query answered false first in the record.
  EXPECT_FALSE(ad->isReady());
  ad->loadAd();
  env.runUntilIdle();
  EXPECT_TRUE(ad->isReady());
  ad->showAd();
  env.runUntilIdle();
  // By default a show pays revenue and hides by itself, but does not click.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"load ao-1", "display ao-1", "revenue ao-1", "hide ao-1"}));
  EXPECT_EQ(MaxSandbox::recorder().names(),
            (std::vector<std::string>{"createAd", "isReady", "loadAd", "isReady", "showAd"}));
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("createAd")[0].arguments["class"], "MAAppOpenAd");
  // Index 1 is the query made after the load.
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("isReady")[1].arguments["ready"], true);
}

TEST_F(AppOpenAdTest, TheSandboxScriptsDelaysFailuresAndCallbacks) {
  MaxLoadScript late;
  late.delay = seconds(5);
  MaxSandbox::setLoadScript("late", late);
  MaxLoadScript never;
  never.delay.reset();
  MaxSandbox::setLoadScript("never", never);
  MaxSandbox::setLoadScript("bad", MaxLoadScript::failing(204));
  MaxShowScript stays;
  // The ad stays up until fireHide(). With automatic revenue off as well, the single revenue event
  // below can only be the fired one.
  stays.hideAfter.reset();
  stays.paysRevenue = false;
  MaxSandbox::setShowScript("late", stays);
  auto lateAd = make("late");
  auto neverAd = make("never");
  auto badAd = make("bad");
  for (auto* ad : {&lateAd, &neverAd, &badAd}) (*ad)->loadAd();
  env.advance(seconds(4));
  // At 4 s only the failure has arrived: "late" is due at 5 s and "never" waits to be finished by
  // hand.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"loadFail bad 204"}));
  env.advance(seconds(1));
  EXPECT_EQ(delegate->events.back(), "load late");
  lateAd->showAd();
  env.advance(seconds(60));
  // A minute passes and the display is still the last event, since no hide was scheduled.
  EXPECT_EQ(delegate->events.back(), "display late");
  EXPECT_TRUE(MaxSandbox::fireClick("late"));
  EXPECT_TRUE(MaxSandbox::firePaidRevenue("late"));
  EXPECT_TRUE(MaxSandbox::fireHide("late"));
  EXPECT_TRUE(MaxSandbox::finishPendingLoad("never"));
  // The load of "never" comes last because it was finished only after the other ad had been
  // hidden.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"loadFail bad 204", "load late", "display late", "click late",
                                      "revenue late", "hide late", "load never"}));
  MaxShowScript broken;
  broken.displayError = MAError{-23, "Display failed"};
  MaxSandbox::setShowScript("never", broken);
  // finishPendingLoad() has loaded this ad, so the show gets as far as the scripted display error.
  neverAd->showAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->events.back(), "displayFail never");
}

}  // namespace
}  // namespace orvane::platform::vendors::max
