#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Transition.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using test::named;
using Kind = Transition::Kind;
using Stack = std::vector<std::shared_ptr<ViewController>>;

class NavigationControllerTest : public test::UITest {
 protected:
  void SetUp() override {
    home = named("HomeViewController");
    navigation = NavigationController::withRootViewController(home);
    window = show(navigation);
  }

  std::shared_ptr<test::NamedController> home;
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<Window> window;
};

TEST_F(NavigationControllerTest, PushAndPopKeepTheStackAndRecordTheAnimatedFlag) {
  auto shop = named("ShopViewController");
  auto detail = named("DetailViewController");
  EXPECT_EQ(navigation->className(), "UINavigationController");
  EXPECT_EQ(home->navigationController(), navigation);

  navigation->pushViewController(shop, true);
  navigation->pushViewController(detail, false);
  EXPECT_EQ(navigation->viewControllers(), (Stack{home, shop, detail}));
  EXPECT_EQ(navigation->topViewController(), detail);
  EXPECT_EQ(detail->navigationController(), navigation);
  EXPECT_EQ(detail->parentViewController(), navigation);
  // Only the top's view is on screen.
  EXPECT_EQ(navigation->view()->subviews(), (std::vector<std::shared_ptr<View>>{detail->view()}));
  EXPECT_EQ(detail->view()->window(), window);

  EXPECT_EQ(navigation->popViewControllerAnimated(true), detail);
  EXPECT_EQ(detail->navigationController(), nullptr);
  EXPECT_EQ(navigation->popViewControllerAnimated(false), shop);
  EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "the root stays";
  EXPECT_EQ(navigation->viewControllers(), (Stack{home}));
  EXPECT_EQ(navigation->view()->subviews(), (std::vector<std::shared_ptr<View>>{home->view()}));

  EXPECT_EQ(
      TransitionLog::transitions(),
      (std::vector<Transition>{{Kind::Push, "HomeViewController", "ShopViewController", true},
                               {Kind::Push, "ShopViewController", "DetailViewController", false},
                               {Kind::Pop, "DetailViewController", "ShopViewController", true},
                               {Kind::Pop, "ShopViewController", "HomeViewController", false}}));
}

TEST_F(NavigationControllerTest, UnsupportedPushesAreRefused) {
  auto presented = named("PresentedViewController");
  navigation->presentViewController(presented, false);
  struct Case {
    const char* name;
    std::shared_ptr<ViewController> pushed;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"nil", nullptr, "Application tried to push a nil view controller"},
      {"navigation controller", NavigationController::withRootViewController(named("X")),
       "Pushing a navigation controller is not supported"},
      {"already in the stack", home, "already shown is not supported: HomeViewController"},
      {"presented", presented, "already shown is not supported: PresentedViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    navigation->pushViewController(c.pushed, true);
    EXPECT_TRUE(env.log().contains(c.warning));
    EXPECT_EQ(navigation->viewControllers(), (Stack{home}));
  }
}

TEST_F(NavigationControllerTest, AChildPresentsThroughItsNavigationController) {
  auto shop = named("ShopViewController");
  navigation->pushViewController(shop, false);
  auto modal = named("RewardViewController");
  shop->presentViewController(modal, true);
  EXPECT_EQ(modal->presentingViewController(), navigation);
  EXPECT_EQ(navigation->presentedViewController(), modal);
  EXPECT_EQ(shop->presentedViewController(), nullptr);
  EXPECT_EQ(navigation->visibleViewController(), modal);

  shop->dismissViewControllerAnimated(false);
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_EQ(navigation->visibleViewController(), shop);
}

}  // namespace
}  // namespace orvane::platform::ui
