#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Screen.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewControllerClass.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using namespace std::chrono_literals;
using test::named;
using Kind = Transition::Kind;

class ViewControllerTest : public test::UITest {
 protected:
  void SetUp() override {
    root = named("RootViewController");
    window = show(root);
  }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
};

TEST_F(ViewControllerTest, TheViewLoadsOnceOnFirstUse) {
  auto controller = named("LevelViewController");
  EXPECT_FALSE(controller->isViewLoaded());
  EXPECT_EQ(controller->loads, 0);
  auto view = controller->view();
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(controller->loads, 1);
  EXPECT_EQ(view->frame(), Screen::mainScreen().bounds());
  EXPECT_EQ(controller->className(), "LevelViewController");
  EXPECT_EQ(std::make_shared<ViewController>()->className(), "UIViewController");

  // The window's root is loaded when it is set.
  EXPECT_EQ(root->loads, 1);
  EXPECT_EQ(root->view()->superview(), window);
}

TEST_F(ViewControllerTest, AnAnimatedPresentationCompletesAfterItsDuration) {
  auto modal = named("RewardViewController");
  bool presented = false;
  root->presentViewController(modal, true, [&] { presented = true; });

  // The links change at once; the completion waits for the animation.
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root);
  EXPECT_EQ(modal->view()->superview(), window);
  EXPECT_EQ(modal->loads, 1);
  EXPECT_TRUE(root->isTransitioning());
  env.advance(ViewController::kTransitionDuration - 1ms);
  EXPECT_FALSE(presented);
  env.advance(1ms);
  EXPECT_TRUE(presented);
  EXPECT_FALSE(root->isTransitioning());

  bool dismissed = false;
  modal->dismissViewControllerAnimated(true, [&] { dismissed = true; });
  EXPECT_EQ(root->presentedViewController(), modal) << "until the animation ends";
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->presentingViewController(), nullptr);
  EXPECT_EQ(modal->view()->superview(), nullptr);

  EXPECT_EQ(TransitionLog::transitions(),
            (std::vector<Transition>{
                {Kind::Present, "RootViewController", "RewardViewController", true},
                {Kind::Dismiss, "RewardViewController", "RootViewController", true}}));
}

TEST_F(ViewControllerTest, WithoutAnimationCompletionsRunOnTheNextTurn) {
  auto first = named("FirstViewController");
  auto second = named("SecondViewController");
  std::vector<std::string> done;
  root->presentViewController(first, false, [&] { done.push_back("first"); });
  first->presentViewController(second, false, [&] { done.push_back("second"); });
  EXPECT_TRUE(done.empty());
  env.runUntilIdle();
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));

  // The root dismisses everything above it at once.
  root->dismissViewControllerAnimated(false, [&] { done.push_back("dismissed"); });
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(first->presentedViewController(), nullptr);
  EXPECT_EQ(second->presentingViewController(), nullptr);
  EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{root->view()}));
  env.runUntilIdle();
  EXPECT_EQ(done.back(), "dismissed");

  // Nothing to dismiss: the completion still runs.
  bool ran = false;
  root->dismissViewControllerAnimated(true, [&] { ran = true; });
  env.runUntilIdle();
  EXPECT_TRUE(ran);
}

TEST_F(ViewControllerTest, RefusedPresentationsWarnAndNeverComplete) {
  auto busy = named("BusyViewController");
  root->presentViewController(busy, false);
  env.runUntilIdle();
  auto offscreen = named("OffscreenViewController");

  struct Case {
    const char* name;
    std::function<void(ViewController::Completion)> present;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"already presenting",
       [&](auto done) { root->presentViewController(named("OtherViewController"), false, done); },
       "Attempt to present OtherViewController on RootViewController which is already presenting "
       "BusyViewController"},
      {"not on screen",
       [&](auto done) {
         offscreen->presentViewController(named("OtherViewController"), false, done);
       },
       "Attempt to present OtherViewController on OffscreenViewController whose view is not in "
       "the window hierarchy"},
      {"already presented", [&](auto done) { busy->presentViewController(busy, false, done); },
       "Application tried to present a nil or its own view controller modally"},
      {"shown elsewhere", [&](auto done) { busy->presentViewController(root, false, done); },
       "Application tried to present modally a view controller RootViewController that is "
       "already presented or shown"},
      {"nil", [&](auto done) { busy->presentViewController(nullptr, true, done); },
       "Application tried to present a nil or its own view controller modally"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    bool completed = false;
    c.present([&] { completed = true; });
    env.advance(1s);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(env.log().contains(c.warning));
  }
  EXPECT_EQ(TransitionLog::transitions().size(), 1u);
}

TEST_F(ViewControllerTest, NoPresentationDuringAnAnimatedTransition) {
  auto modal = named("RewardViewController");
  root->presentViewController(modal, true);
  modal->dismissViewControllerAnimated(true);
  root->presentViewController(named("OtherViewController"), false);
  EXPECT_TRUE(env.log().contains("which is already presenting RewardViewController"));
  env.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  root->presentViewController(named("OtherViewController"), true);
  modal = named("ThirdViewController");
  env.log().clear();
  root->dismissViewControllerAnimated(true);
  env.advance(ViewController::kTransitionDuration / 2);
  root->presentViewController(modal, true);
  EXPECT_TRUE(env.log().contains("which is already presenting OtherViewController"));
  env.advance(ViewController::kTransitionDuration);
  root->presentViewController(modal, true);
  EXPECT_EQ(root->presentedViewController(), modal);
}

TEST_F(ViewControllerTest, ControllersAreMadeByClassName) {
  auto& registry = ClassRegistry::shared();
  ViewControllerClass::registerClass<test::NamedController>(registry, "GameViewController");
  ViewControllerClass::registerClass(registry, "RewardViewController",
                                     [] { return named("RewardViewController"); });
  registerClasses(registry);
  registry.registerClass("PlainClass", {{"+new", [](const auto&) { return Json(); }}});

  auto first = ViewControllerClass::makeNamed("GameViewController");
  auto second = ViewControllerClass::makeNamed("GameViewController");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second) << "each call makes a new instance";
  EXPECT_EQ(first->className(), "GameViewController");
  EXPECT_EQ(ViewControllerClass::named("RewardViewController")->name(), "RewardViewController");
  EXPECT_EQ(ViewControllerClass::makeNamed("RewardViewController")->className(),
            "RewardViewController");
  EXPECT_EQ(ViewControllerClass::makeNamed("UINavigationController")->className(),
            "UINavigationController");
  EXPECT_TRUE(registry.responds("GameViewController", ViewControllerClass::kNewSelector));

  for (const char* missing : {"MissingViewController", "PlainClass", ""}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(ViewControllerClass::named(missing), nullptr);
    EXPECT_EQ(ViewControllerClass::makeNamed(missing), nullptr);
  }
}

}  // namespace
}  // namespace orvane::platform::ui
