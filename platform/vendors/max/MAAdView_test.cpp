/*
 * These tests run banner views on the test environment's clock and main queue, and compare the
 * callbacks as a list of strings. One listener serves as both the ad delegate and the revenue
 * delegate, so the list shows the order of events across the two. Load scripts are set before
 * loadAd(), and nothing is expected from a queued load until the environment runs or advances.
 */
#include "platform/vendors/max/MAAdView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::max {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class Listener : public MAAdViewAdDelegate, public MAAdRevenueDelegate {
 public:
  void didLoadAd(const MAAd& ad) override {
    calls.push_back("load " + ad.adUnitIdentifier + " " + ad.format.label);
  }
  void didFailToLoadAdForAdUnitIdentifier(const std::string& unit, const MAError& error) override {
    calls.push_back("fail " + unit + " " + std::to_string(error.code));
  }
  void didClickAd(const MAAd& ad) override { calls.push_back("click " + ad.adUnitIdentifier); }
  void didHideAd(const MAAd& ad) override { calls.push_back("hide " + ad.adUnitIdentifier); }
  void didPayRevenueForAd(const MAAd& ad) override {
    // std::to_string writes six decimals, so a revenue of 0.5 reads "0.500000".
    calls.push_back("revenue " + ad.adUnitIdentifier + " " + std::to_string(ad.revenue));
  }
  Strings calls;
};

class MAAdViewTest : public test::OrvaneTest {
 protected:
  std::shared_ptr<MAAdView> makeView(const std::string& unit, const MAAdFormat& format) {
    auto view = MAAdView::make(unit, format);
    view->setDelegate(listener);
    view->setRevenueDelegate(listener);
    return view;
  }
  // Owned by the fixture because the views hold their delegates weakly; otherwise it would be gone
  // before the first callback.
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(MAAdViewTest, LoadsAsTheUnitsScriptSaysOnTheMainQueue) {
  auto banner = makeView("b", MAAdFormat::banner());
  auto leader = makeView("l", MAAdFormat::leader());
  // Only "l" gets a script; "b" loads by the default one, which succeeds.
  MaxSandbox::setLoadScript("l", MaxLoadScript::failing(204, "No fill"));
  banner->loadAd();
  leader->loadAd();
  EXPECT_TRUE(banner->isLoading());
  // Both loads are still queued, so no callback may have come from inside loadAd().
  EXPECT_TRUE(listener->calls.empty());
  env.runUntilIdle();
  EXPECT_EQ(listener->calls, (Strings{"load b BANNER", "fail l 204"}));
  ASSERT_TRUE(banner->loadedAd());
  EXPECT_FALSE(leader->loadedAd());
  EXPECT_EQ(MaxSandbox::recorder().count("createAd"), 2u);
  EXPECT_EQ(MaxSandbox::recorder().count("loadAd"), 2u);
}

TEST_F(MAAdViewTest, APendingLoadWaitsForTheSandboxAndASecondLoadIsIgnored) {
  MaxLoadScript script;
  // With no delay no task is queued at all, so even an hour on the clock cannot end the load.
  script.delay.reset();
  MaxSandbox::setLoadScript("b", script);
  auto view = makeView("b", MAAdFormat::banner());
  view->loadAd();
  view->loadAd();
  env.advance(1h);
  EXPECT_TRUE(listener->calls.empty());
  EXPECT_TRUE(MAAdViewSandbox::finishPendingLoad("b"));
  // One event for two loadAd() calls: the second came while the first was under way.
  EXPECT_EQ(listener->calls, (Strings{"load b BANNER"}));
  // No view was made for this unit, so there is nothing to act on.
  EXPECT_FALSE(MAAdViewSandbox::finishPendingLoad("other"));
}

TEST_F(MAAdViewTest, DelayedLoadAndCallbacks) {
  MaxLoadScript script;
  script.delay = 2s;
  script.revenue = 0.5;
  MaxSandbox::setLoadScript("b", script);
  auto view = makeView("b", MAAdFormat::banner());
  view->loadAd();
  env.advance(1s);
  EXPECT_TRUE(listener->calls.empty());
  // The first second leaves the load 1 s short of its 2 s delay; this one brings it due exactly,
  // before the click is fired.
  env.advance(1s);
  EXPECT_TRUE(MAAdViewSandbox::fireClick("b"));
  EXPECT_TRUE(MAAdViewSandbox::firePaidRevenue("b"));
  EXPECT_TRUE(MAAdViewSandbox::fireHide("b"));
  // The revenue is that of the loaded ad, which took it from the script.
  EXPECT_EQ(listener->calls, (Strings{"load b BANNER", "click b", "revenue b 0.500000", "hide b"}));
}

TEST_F(MAAdViewTest, ExtraParametersAndRefreshState) {
  auto view = makeView("b", MAAdFormat::banner());
  EXPECT_EQ(view->className(), "MAAdView");
  view->setExtraParameterForKey("disable_auto_retries", "true");
  EXPECT_EQ(view->extraParameter("disable_auto_retries"), "true");
  // An absent value removes the parameter instead of storing an empty one.
  view->setExtraParameterForKey("disable_auto_retries", std::nullopt);
  EXPECT_FALSE(view->extraParameter("disable_auto_retries"));
  // Refresh is on from construction, without a recorded call, so the count of starts below is 1
  // and not 2.
  EXPECT_TRUE(view->isAutoRefreshing());
  view->stopAutoRefresh();
  EXPECT_FALSE(view->isAutoRefreshing());
  view->startAutoRefresh();
  EXPECT_TRUE(view->isAutoRefreshing());
  EXPECT_EQ(MaxSandbox::recorder().count("stopAutoRefresh"), 1u);
  EXPECT_EQ(MaxSandbox::recorder().count("startAutoRefresh"), 1u);
  EXPECT_EQ(MAAdViewSandbox::latestView("b"), view);
}

}  // namespace
}  // namespace orvane::platform::vendors::max
