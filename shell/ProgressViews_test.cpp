/*
 * Shows, ends and times out the progress views through the public calls of the shared
 * ProgressViews, with the shell launched and the clock moved by hand. A test keeps its own pointer
 * to a view it showed: the accessor gives null once the view is gone, while the kept pointer still
 * tells whether it is visible and what it says. Time limits are checked from both sides, by
 * advancing to just before the limit and then onto it. The purchase tests cover the HUD, the mask
 * and the timeout; the restore tests cover the held-back outcome and the tokens that make older
 * timers stale.
 */
#include "shell/ProgressViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using namespace std::chrono_literals;
using platform::ui::ProgressHUD;

// The cast gives null when the HUD has no text label or one of another class, and the result is
// then nullopt, which equals no expected string.
std::optional<std::string> labelText(ProgressHUD& hud) {
  auto label = std::dynamic_pointer_cast<platform::ui::Label>(hud.textLabel());
  return label ? label->text() : std::nullopt;
}

// Up: shown, visible and in the key window.
bool isUp(const std::shared_ptr<ProgressHUD>& hud) {
  // Both checks are needed: a dismissed HUD is invisible at once but may keep its superview until
  // the fade ends.
  return hud && hud->isVisible() && hud->superview() == ProgressViews::keyWindow();
}

class ProgressViewsTest : public test::ShellTest {
 protected:
  // The base set-up comes first, then the launch: the tests need the window it makes, as without a
  // key window no view is shown.
  void SetUp() override {
    ShellTest::SetUp();
    launch();
  }

  // More than one test expects its first restore token to be 1, so the tests depend on a new
  // shared instance, or a reset one, for each of them.
  ProgressViews& views() { return ProgressViews::sharedInstance(); }
};

TEST_F(ProgressViewsTest, TheKeyWindowIsTheFirstWindowOfTheForegroundActiveScene) {
  ASSERT_NE(ProgressViews::keyWindow(), nullptr);
  EXPECT_EQ(ProgressViews::keyWindow(), controller()->window());
  // No window is closed here: a scene that is no longer foreground-active is enough to leave no
  // key window.
  platform::ui::ApplicationSandbox::resignActive();
  EXPECT_EQ(ProgressViews::keyWindow(), nullptr);
}

TEST_F(ProgressViewsTest, ThePurchaseViewIsTheHUDWhenThereIsOne) {
  views().showPurchaseProgressView();
  auto hud = views().purchaseProgressView();
  ASSERT_TRUE(isUp(hud));
  EXPECT_EQ(hud->style(), ProgressHUD::kStyleDark);
  EXPECT_EQ(hud->interactionType(), ProgressHUD::kBlockTouchesOnHUDView);
  EXPECT_EQ(labelText(*hud), "正在购买...");
  EXPECT_EQ(views().purchaseMask(), nullptr);

  // The reference is dropped at once and the HUD turns invisible, but it leaves the window only
  // when its fade is over, so the last check needs the clock moved.
  views().dismissPurchaseProgressView();
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(views().purchaseProgressView(), nullptr);
  env.advance(1s);  // the fade ends
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressViewsTest, WithoutTheHUDThePurchaseViewIsAMaskThatSwallowsTouches) {
  withoutProgressHUD();
  views().showPurchaseProgressView();
  auto mask = views().purchaseMask();
  auto spinner = views().purchaseSpinner();
  auto window = ProgressViews::keyWindow();
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(mask->superview(), window);
  EXPECT_EQ(mask->frame(), window->bounds());
  // The dimming is in the colour, and the view's own alpha stays 1: a lower view alpha would fade
  // the spinner inside the mask too.
  EXPECT_EQ(mask->backgroundColor(), platform::ui::Color::black().withAlphaComponent(0.4));
  EXPECT_EQ(mask->alpha(), 1);
  EXPECT_EQ(mask->autoresizingMask(), 18u);
  EXPECT_EQ(spinner->superview(), mask);
  EXPECT_EQ(spinner->activityIndicatorViewStyle(),
            platform::ui::ActivityIndicatorViewStyle::WhiteLarge);
  EXPECT_EQ(spinner->center(), mask->center());
  EXPECT_EQ(spinner->autoresizingMask(), 45u);
  EXPECT_TRUE(spinner->isAnimating());
  // A touch anywhere reaches the mask, not the game.
  auto touched = platform::ui::ApplicationWindows::hitTest({10, 10});
  EXPECT_EQ(touched, mask);

  // A failed purchase takes the mask away and stops the spinner.
  controller()->didFailInAppPurchase(nullptr, "gem.pack", Error{"OVInAppPurchase", 2, "cancelled"});
  // The failure came in through the controller, not through dismissPurchaseProgressView, so work
  // it may have queued has to run before the views are looked at.
  env.runUntilIdle();
  EXPECT_EQ(mask->superview(), nullptr);
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_EQ(views().purchaseMask(), nullptr);
  EXPECT_EQ(views().purchaseSpinner(), nullptr);
}

TEST_F(ProgressViewsTest, WithoutAKeyWindowNothingIsShown) {
  // In the background no scene is foreground-active, so both show calls find no window to put a
  // view in.
  platform::ui::ApplicationSandbox::enterBackground();
  views().showPurchaseProgressView();
  views().showRestoreProgressView();
  EXPECT_EQ(views().purchaseProgressView(), nullptr);
  EXPECT_EQ(views().purchaseMask(), nullptr);
  EXPECT_EQ(views().restoreProgressView(), nullptr);
}

TEST_F(ProgressViewsTest, ASecondPurchaseViewTakesThePlaceOfTheFirst) {
  views().showPurchaseProgressView();
  auto first = views().purchaseProgressView();
  // No dismissal comes between the two calls: the second show has to take the first view down
  // itself.
  views().showPurchaseProgressView();
  auto second = views().purchaseProgressView();
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(isUp(second));

  // From here new purchase views are masks while a HUD is still up, so this show must clear the
  // other kind of view, not just an earlier mask.
  withoutProgressHUD();
  views().showPurchaseProgressView();
  auto mask = views().purchaseMask();
  EXPECT_FALSE(second->isVisible());
  views().showPurchaseProgressView();
  // An old mask left in the window would go on swallowing touches with nothing left to remove it.
  EXPECT_EQ(mask->superview(), nullptr);
  EXPECT_NE(views().purchaseMask(), mask);
}

TEST_F(ProgressViewsTest, APurchaseViewWithoutAResultGoesAfterTwoMinutesWithALogLine) {
  views().showPurchaseProgressView();
  auto hud = views().purchaseProgressView();
  env.advance(119s);
  EXPECT_TRUE(isUp(hud));
  env.advance(1s);
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(views().purchaseProgressView(), nullptr);
  EXPECT_TRUE(env.log().contains("purchase progress view dismissed after 120 s without a result"));
  EXPECT_TRUE(messages().empty());
}

TEST_F(ProgressViewsTest, TheTimeoutBelongsToTheViewItWasSetFor) {
  views().showPurchaseProgressView();
  env.advance(60s);
  // The first view is due to go at 120 s; the second, shown at 60 s, at 180 s. A timer left over
  // from the first would take the second down at 120 s.
  views().dismissPurchaseProgressView();
  views().showPurchaseProgressView();
  auto second = views().purchaseProgressView();
  env.advance(60s);  // the first view's two minutes
  EXPECT_TRUE(isUp(second));
  env.advance(60s);
  EXPECT_FALSE(second->isVisible());
}

TEST_F(ProgressViewsTest, AnEarlyRestoreSuccessShowsAfterThreeSecondsAndGoesAfterPointEight) {
  const uint64_t token = views().showRestoreProgressView();
  EXPECT_EQ(token, 1u);
  auto hud = views().restoreProgressView();
  ASSERT_TRUE(isUp(hud));
  EXPECT_EQ(hud->style(), ProgressHUD::kStyleExtraLight);
  EXPECT_EQ(hud->interactionType(), ProgressHUD::kBlockTouchesOnHUDView);
  EXPECT_EQ(hud->HUDView()->alpha(), 0.9);
  EXPECT_EQ(labelText(*hud), "Restoring...");
  // Kept to show later that success replaces the indicator view and does not just change the text.
  auto spinner = hud->indicatorView();

  env.advance(1s);
  // The success comes at 1 s and is held back: at 1 s + 1999 ms the old text still stands, and 1
  // ms later the three seconds are full. The 800 ms run from that moment, not from the outcome, so
  // the view goes at 3.8 s.
  views().restoreSucceeded();
  env.advance(1999ms);
  EXPECT_EQ(labelText(*hud), "Restoring...");
  env.advance(1ms);
  EXPECT_EQ(labelText(*hud), "restore successful");
  ASSERT_NE(hud->indicatorView(), spinner);
  EXPECT_EQ(hud->indicatorView()->className(), "ProgressHUDSuccessIndicatorView");
  env.advance(799ms);
  EXPECT_TRUE(isUp(hud));
  env.advance(1ms);
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(views().restoreProgressView(), nullptr);
}

TEST_F(ProgressViewsTest, TheRestoreViewFollowsTheFirstOutcome) {
  struct Case {
    const char* name;
    std::chrono::milliseconds at;  // when the outcomes come
    std::vector<bool> outcomes;    // true: success
    // The text right after the later of 3 s and `at` (none: gone), and whether it is up 0.8 s on.
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"a failure before 3 s", 1000ms, {false}, std::nullopt},
      {"a late success", 5000ms, {true}, "restore successful"},
      {"a late failure", 5000ms, {false}, std::nullopt},
      {"a success, then a failure", 1000ms, {true, false}, "restore successful"},
      {"a failure, then a success", 1000ms, {false, true}, std::nullopt},
  };
  // The cases share one ProgressViews, so each must end with no restore view left, as the last
  // check in the loop makes sure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views().showRestoreProgressView();
    auto hud = views().restoreProgressView();
    env.advance(c.at);
    // The outcomes come with no time between them. In the two mixed cases at 1 s, the second
    // arrives while the first is still held back, and must not replace it.
    for (bool success : c.outcomes) {
      if (success) {
        views().restoreSucceeded();
      } else {
        views().restoreFailed();
      }
    }
    if (c.at < 3000ms) {
      EXPECT_EQ(labelText(*hud), "Restoring...");
      // An outcome at 1000 ms needs 2000 ms more to take effect; one at 5000 ms is past the
      // minimum and acts at once.
      env.advance(3000ms - c.at);
    }
    // A dismissed HUD can still carry its last text, so the text counts only while the HUD is
    // visible.
    EXPECT_EQ(hud->isVisible() ? labelText(*hud) : std::nullopt, c.text);
    env.advance(800ms);
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(views().restoreProgressView(), nullptr);
  }
}

TEST_F(ProgressViewsTest, ARestoreViewWithoutAnOutcomeGoesAtThePurchaseTimeout) {
  views().showRestoreProgressView();
  auto hud = views().restoreProgressView();
  env.advance(ProgressViews::kPurchaseViewTimeout - 1ms);
  EXPECT_TRUE(isUp(hud));
  EXPECT_EQ(labelText(*hud), "Restoring...");
  env.advance(1ms);
  EXPECT_FALSE(hud->isVisible());
  // The 120 is written out here while the steps above use the constant, so a change of the timeout
  // has to be followed in this string.
  EXPECT_TRUE(env.log().contains("restore progress view dismissed after 120 s without a result"));
  // An outcome after that finds nothing to change.
  views().restoreSucceeded();
  env.advance(10s);
  EXPECT_EQ(views().restoreProgressView(), nullptr);
}

TEST_F(ProgressViewsTest, ASecondRestoreViewMakesTheFirstsTimersStale) {
  views().showRestoreProgressView();
  auto first = views().restoreProgressView();
  env.advance(1s);
  const uint64_t token = views().showRestoreProgressView();
  EXPECT_EQ(token, 2u);
  auto second = views().restoreProgressView();
  EXPECT_FALSE(first->isVisible());
  ASSERT_TRUE(isUp(second));
  // The first view's minimum display ends at 3 s, the second's at 4 s, as it was shown at 1 s.
  // This outcome counts for the second view and waits for its minimum.
  views().restoreSucceeded();
  // At 3 s the first view's timer finds a newer view: nothing changes.
  env.advance(2s);
  EXPECT_EQ(labelText(*second), "Restoring...");
  // 3 s after the second call.
  env.advance(1s);
  EXPECT_EQ(labelText(*second), "restore successful");
  // The dismissed first HUD keeps its text, which shows that the success reached the second view
  // alone.
  EXPECT_EQ(labelText(*first), "Restoring...");
  env.advance(800ms);
  EXPECT_FALSE(second->isVisible());
}

TEST_F(ProgressViewsTest, StaleTokensChangeNothing) {
  const uint64_t first = views().showRestoreProgressView();
  const uint64_t second = views().showRestoreProgressView();
  auto hud = views().restoreProgressView();
  // Both calls carry the older token, so neither may touch the newer view.
  views().showRestoreSuccess(first);
  views().dismissRestoreProgressView(first);
  EXPECT_EQ(labelText(*hud), "Restoring...");
  EXPECT_TRUE(isUp(hud));
  // The current token drives the view at once, as a restore outcome may.
  views().showRestoreSuccess(second);
  EXPECT_EQ(labelText(*hud), "restore successful");
  views().dismissRestoreProgressView(second);
  EXPECT_FALSE(hud->isVisible());
  env.advance(10s);  // the timers find nothing left to do
  EXPECT_EQ(views().restoreProgressView(), nullptr);
}

TEST_F(ProgressViewsTest, WithoutTheHUDThereIsNoRestoreView) {
  withoutProgressHUD();
  // The token counts up even when nothing is shown, here to 1 and then 2: a token tells that a
  // call was made, not that a view is up.
  EXPECT_EQ(views().showRestoreProgressView(), 1u);
  EXPECT_EQ(views().restoreProgressView(), nullptr);
  views().restoreSucceeded();
  views().restoreFailed();
  EXPECT_EQ(views().showRestoreProgressView(), 2u);
  env.advance(10s);
  EXPECT_EQ(views().restoreProgressView(), nullptr);
}

}  // namespace
}  // namespace orvane::shell
