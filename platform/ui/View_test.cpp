#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/system/Device.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewTree.h"
#include "platform/ui/Window.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using ViewTest = test::UITest;

TEST_F(ViewTest, SubviewsFormATreeWithWeakSuperviews) {
  auto root = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  auto child = std::make_shared<View>();
  root->addSubview(a);
  root->addSubview(b);
  a->addSubview(child);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, b}));
  EXPECT_EQ(child->superview(), a);
  EXPECT_TRUE(child->isDescendantOfView(*root));

  // Adding moves the view out of its former superview.
  b->addSubview(child);
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(child->superview(), b);
  root->insertSubview(child, 0);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{child, a, b}));
  root->insertSubview(a, 99);
  EXPECT_EQ(root->subviews().back(), a);

  // Cycles, itself and null are ignored.
  child->addSubview(root);
  child->addSubview(child);
  child->addSubview(nullptr);
  EXPECT_TRUE(child->subviews().empty());
  EXPECT_EQ(root->superview(), nullptr);

  child->removeFromSuperview();
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a}));

  b->addSubview(child);
  b.reset();
  root.reset();
  a.reset();
  EXPECT_EQ(child->superview(), nullptr) << "the superview is held weakly";
  EXPECT_EQ(child->className(), "UIView");
}

TEST_F(ViewTest, HitTestingFindsTheFrontmostVisibleInteractiveView) {
  auto root = std::make_shared<View>(Rect{{0, 0}, {300, 300}});
  auto back = std::make_shared<View>(Rect{{0, 0}, {200, 200}});
  auto front = std::make_shared<View>(Rect{{100, 100}, {100, 100}});
  auto inner = std::make_shared<View>(Rect{{10, 10}, {20, 20}});
  auto hidden = std::make_shared<View>(Rect{{0, 0}, {50, 50}});
  auto inert = std::make_shared<View>(Rect{{250, 250}, {50, 50}});
  root->addSubview(back);
  root->addSubview(front);
  root->addSubview(hidden);
  root->addSubview(inert);
  front->addSubview(inner);
  hidden->setHidden(true);
  inert->setUserInteractionEnabled(false);

  struct Case {
    Point point;
    std::shared_ptr<View> expected;
  };
  const std::vector<Case> cases = {
      {{5, 5}, back},        // under the hidden view
      {{150, 150}, front},   // both contain it: the front one wins
      {{115, 115}, inner},   // in the front view's subview, by its own coordinates
      {{50, 150}, back},     //
      {{260, 260}, root},    // the inert view passes it on
      {{299.5, 0}, root},    //
      {{300, 10}, nullptr},  // edges belong to the next view
      {{-1, 10}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(root->hitTest(c.point), c.expected);
  }
}

TEST_F(ViewTest, ContentScaleIsTheScreensUnlessTheViewHasItsOwn) {
  Device::Sandbox::update([](DeviceProfile& profile) { profile.screenScale = 2; });
  auto view = std::make_shared<View>(Rect{{10, 20}, {300, 400}});
  EXPECT_EQ(view->contentScaleFactor(), 2);
  EXPECT_EQ(view->metrics(), (ViewMetrics{{{0, 0}, {300, 400}}, 2}));

  view->setContentScaleFactor(1.5);
  EXPECT_EQ(view->contentScaleFactor(), 1.5);
  for (double ignored : {0.0, -1.0, std::nan("")}) view->setContentScaleFactor(ignored);
  EXPECT_EQ(view->contentScaleFactor(), 1.5);
  EXPECT_EQ(view->metrics().pixelSize(), (Size{450, 600}));
}

TEST_F(ViewTest, CallsOffTheMainThreadAreReported) {
  auto root = std::make_shared<View>();
  auto child = std::make_shared<View>();
  dispatch::globalQueue().async([root, child] { root->addSubview(child); });
  env.runUntilIdle();
  EXPECT_TRUE(
      env.log().contains("Main Thread Checker: UI API called on a background thread: addSubview"));
  EXPECT_EQ(child->superview(), root);
}

TEST_F(ViewTest, AViewKnowsItsWindow) {
  auto root = test::named("RootViewController");
  auto window = show(root);
  auto label = std::make_shared<View>();
  root->view()->addSubview(label);
  EXPECT_EQ(label->window(), window);
  EXPECT_EQ(window->window(), window);
  label->removeFromSuperview();
  EXPECT_EQ(label->window(), nullptr);
}

TEST_F(ViewTest, LooksAreRecordedAndTheCentreMovesTheFrame) {
  auto view = std::make_shared<View>(Rect{{0, 0}, {56, 56}});
  view->setCenter({100, 200});
  EXPECT_EQ(view->frame(), (Rect{{72, 172}, {56, 56}}));
  EXPECT_EQ(view->center(), (Point{100, 200}));

  view->setAlpha(1.5);
  EXPECT_EQ(view->alpha(), 1);
  view->setAlpha(-1);
  EXPECT_EQ(view->alpha(), 0);
  view->setAlpha(std::nan(""));
  EXPECT_EQ(view->alpha(), 0) << "not a number is ignored";

  view->setBackgroundColor(Color{0.38, 0.22, 0.73, 0.95});
  view->setCornerRadius(28);
  view->setClipsToBounds(true);
  view->setShadow({Color::black().withAlphaComponent(0.35), 0.6, {0, 3}, 6});
  view->setTransform(Transform::scale(0.8, 0.8));
  view->setAutoresizingMask(autoresizing::kFlexibleWidth | autoresizing::kFlexibleHeight);
  view->setAccessibilityLabel("实时日志悬浮按钮");
  EXPECT_EQ(view->backgroundColor(), (Color{0.38, 0.22, 0.73, 0.95}));
  EXPECT_EQ(view->cornerRadius(), 28);
  EXPECT_TRUE(view->clipsToBounds());
  EXPECT_EQ(view->shadow().radius, 6);
  EXPECT_EQ(view->shadow().opacity, 0.6);
  EXPECT_EQ(view->transform(), Transform::scale(0.8, 0.8));
  EXPECT_FALSE(view->transform().isIdentity());
  EXPECT_EQ(view->autoresizingMask(), 18u);
  EXPECT_EQ(view->accessibilityLabel(), "实时日志悬浮按钮");
  EXPECT_EQ(Color::rgb(22, 93, 255), (Color{22 / 255.0, 93 / 255.0, 1, 1}));
  EXPECT_EQ(Shadow{}.opacity, 0) << "no shadow unless asked";

  auto child = std::make_shared<View>();
  child->setTag(7);
  view->addSubview(child);
  EXPECT_EQ(view->viewWithTag(7), child);
  EXPECT_EQ(view->viewWithTag(8), nullptr);
}

TEST_F(ViewTest, ImagesAndSpinnersHaveTheirOwnSizes) {
  auto image = std::make_shared<ImageView>(Image{"close", {30, 30}, 3});
  EXPECT_EQ(image->frame(), (Rect{{0, 0}, {30, 30}}));
  EXPECT_FALSE(image->isUserInteractionEnabled());
  image->setImage(Image{"banner", {320, 50}});
  image->sizeToFit();
  EXPECT_EQ(image->frame().size, (Size{320, 50}));
  image->setImage(std::nullopt);
  EXPECT_EQ(image->sizeThatFits({100, 100}), Size{});
  EXPECT_EQ(image->className(), "UIImageView");

  auto large = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  auto medium = std::make_shared<ActivityIndicatorView>();
  EXPECT_EQ(large->frame().size, (Size{37, 37}));
  EXPECT_EQ(medium->sizeThatFits({}), (Size{20, 20}));
  EXPECT_TRUE(large->isHidden()) << "hidden while stopped";
  large->startAnimating();
  EXPECT_TRUE(large->isAnimating());
  EXPECT_FALSE(large->isHidden());
  large->stopAnimating();
  EXPECT_TRUE(large->isHidden());
  large->setHidesWhenStopped(false);
  EXPECT_FALSE(large->isHidden());
  large->setColor(Color::white());
  EXPECT_EQ(large->color(), Color::white());
}

TEST_F(ViewTest, AnimationsSetValuesAtOnceAndCompleteOnTheClock) {
  using namespace std::chrono_literals;
  auto view = std::make_shared<View>();
  std::vector<std::string> done;

  View::animateWithDuration(
      0.2, [&] { view->setAlpha(0); },
      [&](bool finished) { done.push_back(finished ? "fade" : "?"); });
  EXPECT_EQ(view->alpha(), 0) << "the value is set when the call returns";
  View::animateWithDuration(
      0.25, 0, 0.8, 1, View::kAnimationOptionCurveEaseOut, [&] { view->setAlpha(1); },
      [&](bool) { done.push_back("spring"); });
  View::animateWithDuration(0.25, 0.5, 0, {}, [&](bool) { done.push_back("delayed"); });
  View::animateWithDuration(0, {}, [&](bool) { done.push_back("at once"); });
  View::animateWithDuration(-1, {});
  EXPECT_TRUE(done.empty()) << "completions never run inside the call";

  env.runUntilIdle();
  EXPECT_EQ(done, (std::vector<std::string>{"at once"}));
  env.advance(199ms);
  EXPECT_EQ(done.size(), 1u);
  env.advance(1ms);
  EXPECT_EQ(done.back(), "fade");
  env.advance(50ms);
  EXPECT_EQ(done.back(), "spring");
  env.advance(499ms);
  EXPECT_EQ(done.size(), 3u);
  env.advance(1ms);
  EXPECT_EQ(done.back(), "delayed");

  EXPECT_EQ(AnimationLog::animations(),
            (std::vector<Animation>{{0.2, 0, 0, std::nullopt, std::nullopt},
                                    {0.25, 0, View::kAnimationOptionCurveEaseOut, 0.8, 1},
                                    {0.25, 0.5, 0, std::nullopt, std::nullopt},
                                    {0, 0, 0, std::nullopt, std::nullopt},
                                    {-1, 0, 0, std::nullopt, std::nullopt}}));
  AnimationLog::clear();
  EXPECT_TRUE(AnimationLog::animations().empty());
}

TEST_F(ViewTest, TheTreeDumpsOneLinePerView) {
  auto root = std::make_shared<View>(Rect{{0, 0}, {390, 844}});
  auto card = std::make_shared<View>(Rect{{35, 322}, {320, 200.5}});
  auto title = std::make_shared<Label>(Rect{{24, 32}, {272, 24}});
  title->setText("Login Notice");
  auto hidden = std::make_shared<View>(Rect{{0, 0}, {1, 1}});
  hidden->setHidden(true);
  hidden->setAlpha(0.5);
  hidden->setAccessibilityIdentifier("spinner");
  root->addSubview(card);
  card->addSubview(title);
  card->addSubview(hidden);
  EXPECT_EQ(ViewTree::dump(*root),
            "UIView (0,0,390,844)\n"
            "  UIView (35,322,320,200.5)\n"
            "    UILabel (24,32,272,24) \"Login Notice\"\n"
            "    UIView (0,0,1,1) hidden alpha=0.5 #spinner\n");

  // Finding passes over hidden views.
  EXPECT_EQ(ViewTree::findText("Login Notice", root), title);
  EXPECT_EQ(ViewTree::findIdentifier("spinner", root), nullptr);
  hidden->setHidden(false);
  EXPECT_EQ(ViewTree::findIdentifier("spinner", root), hidden);
  EXPECT_EQ(ViewTree::findAll([](const View& v) { return v.className() == "UIView"; }, root).size(),
            3u);

  // The application's windows, back to front.
  auto window = show(test::named("GameViewController"));
  EXPECT_EQ(ViewTree::dumpWindows(), "UIWindow (0,0,390,844)\n  UIView (0,0,390,844)\n");
}

}  // namespace
}  // namespace orvane::platform::ui
