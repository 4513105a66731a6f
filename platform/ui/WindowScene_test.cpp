#include "platform/ui/WindowScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/Screen.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

using Windows = std::vector<std::shared_ptr<Window>>;

class WindowSceneTest : public test::UITest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::coldStartWithScenes());
    first = ApplicationWindows::connectedScenes().front();
    second = ApplicationSandbox::connectScene();
    ASSERT_TRUE(second);
  }

  // How the SDK finds "the active window": the first foreground-active scene's key window.
  static std::shared_ptr<Window> keyWindowOfTheActiveScene() {
    for (const auto& scene : ApplicationWindows::connectedScenes()) {
      if (scene->activationState() == SceneActivationState::ForegroundActive) {
        return scene->keyWindow();
      }
    }
    return nullptr;
  }

  std::shared_ptr<WindowScene> first;
  std::shared_ptr<WindowScene> second;
};

TEST_F(WindowSceneTest, EachSceneHasItsWindowsAndItsKeyWindow) {
  auto firstMain = std::make_shared<Window>(first);
  auto firstOverlay = std::make_shared<Window>(first);
  auto secondMain = std::make_shared<Window>(second);
  EXPECT_EQ(firstMain->windowScene(), first);
  EXPECT_EQ(firstMain->frame(), Screen::mainScreen().bounds());
  firstMain->makeKeyAndVisible();
  firstOverlay->setWindowLevel(Window::kLevelStatusBar + 1);
  firstOverlay->setHidden(false);
  firstOverlay->setHidden(true);
  secondMain->makeKeyAndVisible();

  EXPECT_EQ(first->windows(), (Windows{firstMain, firstOverlay})) << "hidden windows too";
  EXPECT_EQ(second->windows(), (Windows{secondMain}));
  EXPECT_EQ(first->keyWindow(), firstMain);
  EXPECT_EQ(second->keyWindow(), secondMain);
  EXPECT_EQ(ApplicationWindows::keyWindow(), secondMain) << "made key last";
  EXPECT_EQ(keyWindowOfTheActiveScene(), firstMain);

  ApplicationSandbox::enterBackground(first);
  EXPECT_EQ(keyWindowOfTheActiveScene(), secondMain);
  ApplicationSandbox::enterBackground(second);
  EXPECT_EQ(keyWindowOfTheActiveScene(), nullptr);

  // A hidden key window is no scene's key window.
  secondMain->setHidden(true);
  EXPECT_EQ(second->keyWindow(), nullptr);
}

TEST_F(WindowSceneTest, AWindowMadeWithAFrameJoinsASceneWhenGivenOne) {
  auto window = std::make_shared<Window>(Rect{{0, 0}, {100, 100}});
  EXPECT_EQ(window->windowScene(), nullptr);
  EXPECT_FALSE(window->hasBeenGivenScene());
  window->makeKeyAndVisible();
  EXPECT_TRUE(first->windows().empty());
  EXPECT_EQ(ApplicationWindows::windows(), (Windows{window})) << "a window of no scene counts";

  window->setWindowScene(second);
  EXPECT_EQ(second->windows(), (Windows{window}));
  window->makeKeyWindow();
  EXPECT_EQ(second->keyWindow(), window);
}

TEST_F(WindowSceneTest, TheWindowsOfADisconnectedSceneAreNoLongerTheApplications) {
  auto kept = std::make_shared<Window>(first);
  auto gone = std::make_shared<Window>(second);
  kept->makeKeyAndVisible();
  gone->makeKeyAndVisible();
  EXPECT_EQ(ApplicationWindows::windows(), (Windows{kept, gone}));

  ApplicationSandbox::terminate();
  EXPECT_TRUE(ApplicationWindows::windows().empty());
  EXPECT_EQ(ApplicationWindows::keyWindow(), nullptr);
  EXPECT_EQ(second->activationState(), SceneActivationState::Unattached);

  // Even once the scene itself is gone.
  second.reset();
  EXPECT_TRUE(gone->hasBeenGivenScene());
  EXPECT_EQ(gone->windowScene(), nullptr);
  EXPECT_TRUE(ApplicationWindows::windows().empty());
}

}  // namespace
}  // namespace orvane::platform::ui
