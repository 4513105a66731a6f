#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/system/Device.h"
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

}  // namespace
}  // namespace orvane::platform::ui
