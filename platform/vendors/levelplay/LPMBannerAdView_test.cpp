/*
 * Checks banner views against LevelPlayBannerSandbox, which decides how and when each load ends. A
 * test sets its scripts first, then makes views through the fixture, starts loads and moves time
 * on with env. The views of a test share one Recording delegate, so its events list shows the
 * order of callbacks across views as well as within one. Calls made on the views are checked
 * separately, through the sandbox's recorder.
 */
#include "platform/vendors/levelplay/LPMBannerAdView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::levelplay {
namespace {

using std::chrono::seconds;

struct Recording : LPMBannerAdViewDelegate {
  void didLoadAdWithAdInfo(const LPMAdInfo& info) override { add("load", info); }
  void didFailToLoadAdWithAdUnitId(const std::string& unit, const Error& error) override {
    events.push_back("loadFail " + unit + " " + std::to_string(error.code));
  }
  void didDisplayAdWithAdInfo(const LPMAdInfo& info) override { add("display", info); }
  void didClickAdWithAdInfo(const LPMAdInfo& info) override { add("click", info); }
  void add(const std::string& name, const LPMAdInfo& info) {
    // An info without an ad unit id is written as "?", so a missing id shows up as a mismatch in
    // the expected list.
    events.push_back(name + " " + info.adUnitId.value_or("?"));
  }
  std::vector<std::string> events;
};

class LevelPlayBannerTest : public test::OrvaneTest {
 protected:
  std::shared_ptr<LPMBannerAdView> makeView(const std::string& unit) {
    auto view = LPMBannerAdView::make(
        unit, LPMBannerAdViewConfigBuilder().setWithAdSize(LPMAdSize::bannerSize()).build());
    view->setDelegate(delegate);
    return view;
  }
  std::shared_ptr<Recording> delegate = std::make_shared<Recording>();
};

TEST_F(LevelPlayBannerTest, BannerSizeIsSettableEvenWhenNotPositive) {
  EXPECT_EQ(LPMAdSize::bannerSize().width, 320);
  EXPECT_EQ(LPMAdSize::bannerSize().height, 50);
  // Must come before makeView(), which reads bannerSize() while building the config. The values 0
  // and -1 have to come back unclamped.
  LevelPlayBannerSandbox::setBannerSize({0, -1});
  EXPECT_EQ(LPMAdSize::bannerSize().width, 0);
  EXPECT_EQ(LPMAdSize::bannerSize().height, -1);
  auto view = makeView("b1");
  EXPECT_EQ(view->config().adSize.height, -1);
  EXPECT_EQ(view->className(), "LPMBannerAdView");
}

TEST_F(LevelPlayBannerTest, LoadsAsTheUnitsScriptSaysOnTheMainQueue) {
  LevelPlayBannerScript slow;
  slow.loadDelay = seconds(3);
  slow.reportedFrameSize = Size{300, 250};
  slow.intrinsicSize = Size{320, 60};
  LevelPlayBannerSandbox::setScript("slow", slow);
  LevelPlayBannerScript failing;
  failing.loadError = LPMError(509, "No fill");
  LevelPlayBannerSandbox::setScript("bad", failing);

  auto fast = makeView("fast");
  auto late = makeView("slow");
  auto bad = makeView("bad");
  fast->loadAdWithViewController(nullptr);
  late->loadAdWithViewController(std::make_shared<ui::ViewController>());
  // The second load neither restarts the delay nor adds a second "load slow" event.
  late->loadAdWithViewController(nullptr);  // ignored while loading
  bad->loadAdWithViewController(nullptr);
  // Even loads without a delay are answered through the queue, not inside
  // loadAdWithViewController().
  EXPECT_TRUE(delegate->events.empty());
  env.runUntilIdle();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"load fast", "loadFail bad 509"}));
  env.advance(seconds(3));
  EXPECT_EQ(delegate->events.back(), "load slow");
  EXPECT_EQ(late->frame().size, (Size{300, 250}));
  EXPECT_EQ(late->intrinsicContentSize(), (Size{320, 60}));
  EXPECT_EQ(fast->intrinsicContentSize(), (Size{0, 0}));
  // The ignored call is recorded too: one for fast, two for late and one for bad make four. Index
  // 1 is late's first call, the one that passed a controller.
  EXPECT_EQ(LevelPlayBannerSandbox::recorder().callsNamed("loadAd").size(), 4u);
  EXPECT_EQ(LevelPlayBannerSandbox::recorder().callsNamed("loadAd")[1].arguments["viewController"],
            "UIViewController");
}

TEST_F(LevelPlayBannerTest, NeverAnsweredUntilFinishedAndDestroyedViewsStaySilent) {
  LevelPlayBannerScript never;
  // An empty delay means the load is not answered by time, so a minute passes below without an
  // event.
  never.loadDelay.reset();
  LevelPlayBannerSandbox::setDefaultScript(never);
  auto view = makeView("b1");
  view->loadAdWithViewController(nullptr);
  env.advance(seconds(60));
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_FALSE(LevelPlayBannerSandbox::fireDisplay("b1"));  // nothing loaded yet
  EXPECT_TRUE(LevelPlayBannerSandbox::finishPendingLoad("b1"));
  EXPECT_TRUE(LevelPlayBannerSandbox::fireDisplay("b1"));
  EXPECT_TRUE(LevelPlayBannerSandbox::fireClick("b1"));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"load b1", "display b1", "click b1"}));
  view->destroy();
  // After destroy() a click finds no ad to report it, and a new load does not start.
  EXPECT_FALSE(LevelPlayBannerSandbox::fireClick("b1"));
  view->loadAdWithViewController(nullptr);
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(LevelPlayBannerSandbox::recorder().callsNamed("destroy").size(), 1u);
}

TEST_F(LevelPlayBannerTest, ScriptedDisplayComesOnlyForAViewInAWindow) {
  LevelPlayBannerScript script;
  script.displayAfter = seconds(1);
  LevelPlayBannerSandbox::setDefaultScript(script);
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto shown = makeView("shown");
  auto hidden = makeView("hidden");
  shown->loadAdWithViewController(nullptr);
  hidden->loadAdWithViewController(nullptr);
  env.runUntilIdle();
  // The view joins the window after its load but before the scripted second is over, and that is
  // enough for the display event. The other view loads the same way but stays outside a window, so
  // it gets none.
  window->addSubview(shown);
  env.advance(seconds(1));
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"load shown", "load hidden", "display shown"}));
}

}  // namespace
}  // namespace orvane::platform::vendors::levelplay
