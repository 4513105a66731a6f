#include "platform/ui/TabBarController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/system/Device.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using test::named;
using Tabs = std::vector<std::shared_ptr<ViewController>>;

using TabBarControllerTest = test::UITest;

TEST_F(TabBarControllerTest, TheSelectedTabFillsTheView) {
  auto tabs = std::make_shared<TabBarController>();
  auto home = named("HomeViewController");
  auto shop = named("ShopViewController");
  tabs->setViewControllers({home, nullptr, shop, home});
  EXPECT_EQ(tabs->viewControllers(), (Tabs{home, shop})) << "null and repeated left out";
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(home->tabBarController(), tabs);
  EXPECT_EQ(home->parentViewController(), tabs);
  auto window = show(tabs);
  EXPECT_EQ(tabs->view()->subviews(), (std::vector<std::shared_ptr<View>>{home->view()}));

  tabs->setSelectedViewController(shop);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(tabs->view()->subviews(), (std::vector<std::shared_ptr<View>>{shop->view()}));
  EXPECT_EQ(shop->view()->frame(), tabs->view()->bounds());
  tabs->setSelectedIndex(5);
  EXPECT_EQ(tabs->selectedViewController(), shop) << "out of range is ignored";

  // A new set keeps the index when it can.
  auto other = named("OtherViewController");
  tabs->setViewControllers({other});
  EXPECT_EQ(tabs->selectedViewController(), other);
  EXPECT_EQ(home->parentViewController(), nullptr);
  tabs->setViewControllers({});
  EXPECT_EQ(tabs->selectedIndex(), TabBarController::kNotFound);
  EXPECT_EQ(tabs->selectedViewController(), nullptr);
  EXPECT_EQ(tabs->className(), "UITabBarController");
}

TEST_F(TabBarControllerTest, TheTopMostSearchWalksTabsNavigationAndPresentations) {
  auto tabs = std::make_shared<TabBarController>();
  auto level = named("LevelViewController");
  auto navigation = NavigationController::withRootViewController(named("ShopViewController"));
  tabs->setViewControllers({level, navigation});
  auto window = show(tabs);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), level);

  tabs->setSelectedIndex(1);
  auto detail = named("DetailViewController");
  navigation->pushViewController(detail, false);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), detail);

  auto reward = named("RewardViewController");
  detail->presentViewController(reward, false);
  EXPECT_EQ(reward->presentingViewController(), tabs) << "children present through the root";
  EXPECT_EQ(ApplicationWindows::topMostViewController(), reward);
  EXPECT_EQ(navigation->visibleViewController(), detail);
}

TEST_F(TabBarControllerTest, SheetsOrientationsAndInterfacePreferences) {
  auto root = named("RootViewController");
  auto window = show(root);
  auto info = NavigationController::withRootViewController(named("AppInfoViewController"));
  EXPECT_EQ(info->modalPresentationStyle(), ModalPresentationStyle::Automatic);
  info->setModalPresentationStyle(ModalPresentationStyle::PageSheet);
  auto sheet = info->sheetPresentationController();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(info->sheetPresentationController(), sheet) << "one per controller";
  EXPECT_EQ(sheet->detents(), (std::vector<SheetDetent>{SheetDetent::Large}));
  sheet->setDetents({SheetDetent::Medium, SheetDetent::Large});
  sheet->setPrefersGrabberVisible(true);
  sheet->setPreferredCornerRadius(20);
  EXPECT_TRUE(sheet->prefersGrabberVisible());
  EXPECT_EQ(sheet->preferredCornerRadius(), 20);

  // At the smallest detent first: the lower half of the window.
  root->presentViewController(info, true);
  EXPECT_EQ(info->view()->frame(), (Rect{{0, 422}, {390, 422}}));
  env.advance(ViewController::kTransitionDuration);
  root->dismissViewControllerAnimated(false);
  sheet->setSelectedDetentIdentifier(SheetDetent::Large);
  root->presentViewController(info, false);
  EXPECT_EQ(info->view()->frame(), (Rect{{0, 57}, {390, 787}})) << "10 under the safe top";
  root->dismissViewControllerAnimated(false);

  auto full = named("FullViewController");
  full->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
  EXPECT_EQ(full->sheetPresentationController(), nullptr);
  root->presentViewController(full, false);
  EXPECT_EQ(full->view()->frame(), window->bounds());

  // The platform's defaults.
  EXPECT_EQ(root->supportedInterfaceOrientations(), orientation::kAllButUpsideDown);
  EXPECT_EQ(orientation::kAll, 30u);
  EXPECT_TRUE(root->shouldAutorotate());
  EXPECT_FALSE(root->prefersStatusBarHidden());
  EXPECT_FALSE(root->prefersHomeIndicatorAutoHidden());
  EXPECT_TRUE(root->automaticallyAdjustsScrollViewInsets());
  EXPECT_EQ(root->edgesForExtendedLayout(), kRectEdgeAll);
  root->setAutomaticallyAdjustsScrollViewInsets(false);
  root->setExtendedLayoutIncludesOpaqueBars(false);
  root->setEdgesForExtendedLayout(15);
  EXPECT_FALSE(root->automaticallyAdjustsScrollViewInsets());
  Device::Sandbox::setProfile(DeviceProfile::pad());
  EXPECT_EQ(root->supportedInterfaceOrientations(), orientation::kAll);
}

}  // namespace
}  // namespace orvane::platform::ui
