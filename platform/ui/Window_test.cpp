#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/system/Screen.h"
#include "platform/ui/ApplicationWindows.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using test::named;
using Windows = std::vector<std::shared_ptr<Window>>;

using WindowTest = test::UITest;

TEST_F(WindowTest, VisibleWindowsByLevelAndTheKeyWindow) {
  auto hiddenWindow = std::make_shared<Window>();
  EXPECT_TRUE(hiddenWindow->isHidden());
  EXPECT_EQ(hiddenWindow->className(), "UIWindow");
  EXPECT_EQ(hiddenWindow->frame(), Screen::mainScreen().bounds());

  auto alert = show(named("AlertViewController"), Window::kLevelAlert);
  auto main = show(named("RootViewController"));
  auto overlay = std::make_shared<Window>();
  overlay->setWindowLevel(Window::kLevelStatusBar);
  overlay->setHidden(false);  // visible, not key

  EXPECT_EQ(ApplicationWindows::windows(), (Windows{main, overlay, alert}));
  EXPECT_EQ(ApplicationWindows::keyWindow(), main);
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_FALSE(alert->isKeyWindow());

  alert->makeKeyWindow();
  EXPECT_EQ(ApplicationWindows::keyWindow(), alert);
  alert->setHidden(true);
  EXPECT_EQ(ApplicationWindows::keyWindow(), nullptr);
  EXPECT_EQ(ApplicationWindows::windows(), (Windows{main, overlay}));

  // The application holds windows weakly; a restart forgets them.
  overlay.reset();
  EXPECT_EQ(ApplicationWindows::windows(), (Windows{main}));
  env.restart();
  EXPECT_TRUE(ApplicationWindows::windows().empty());
}

TEST_F(WindowTest, TheRootViewFillsTheWindowBehindPresentedViews) {
  auto first = named("FirstViewController");
  auto window = show(first);
  auto modal = named("RewardViewController");
  first->presentViewController(modal, false);

  auto second = named("SecondViewController");
  window->setRootViewController(second);
  EXPECT_EQ(window->rootViewController(), second);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(window->subviews(),
            (std::vector<std::shared_ptr<View>>{second->view(), modal->view()}));
  EXPECT_EQ(second->view()->frame(), window->bounds());
}

TEST_F(WindowTest, TheTopMostControllerWalksPresentationsAndNavigationStacks) {
  EXPECT_EQ(ApplicationWindows::topMostViewController(), nullptr);

  auto home = named("HomeViewController");
  auto navigation = NavigationController::withRootViewController(home);
  auto window = show(navigation);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), home);

  auto shop = named("ShopViewController");
  navigation->pushViewController(shop, false);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), shop);

  auto modalRoot = named("ModalRootViewController");
  auto modalNavigation = NavigationController::withRootViewController(modalRoot);
  shop->presentViewController(modalNavigation, false);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), modalRoot);

  auto target = named("TargetViewController");
  modalNavigation->pushViewController(target, true);
  auto sheet = named("SheetViewController");
  target->presentViewController(sheet, false);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), sheet);
  EXPECT_EQ(ApplicationWindows::topMostViewController(modalNavigation), sheet);
  EXPECT_EQ(ApplicationWindows::topMostViewController(nullptr), nullptr);

  // Without a key window, the first visible window is the start.
  auto other = std::make_shared<Window>();
  other->setWindowLevel(Window::kLevelAlert);
  other->makeKeyAndVisible();
  other->setHidden(true);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), sheet);
}

}  // namespace
}  // namespace orvane::platform::ui
