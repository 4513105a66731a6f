#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

class AlertControllerTest : public test::UITest {
 protected:
  void SetUp() override {
    root = test::named("RootViewController");
    window = show(root);
    alert = AlertController::alertControllerWithTitle(
        "Privacy Preferences", "\n  We need your consent.", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Sell or share", AlertActionStyle::Default,
                                                  [this](AlertAction& a) { handled(a); }));
    alert->addAction(AlertAction::actionWithTitle("Do not sell or share", AlertActionStyle::Cancel,
                                                  [this](AlertAction& a) { handled(a); }));
  }

  void handled(AlertAction& action) {
    events.push_back("handler " + action.title().value_or("") +
                     (root->presentedViewController() ? " (still presented)" : ""));
  }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
  std::shared_ptr<AlertController> alert;
  std::vector<std::string> events;
};

TEST_F(AlertControllerTest, TappingAnActionDismissesTheAlertThenRunsItsHandler) {
  EXPECT_EQ(alert->className(), "UIAlertController");
  EXPECT_EQ(alert->title(), "Privacy Preferences");
  EXPECT_EQ(alert->message(), "\n  We need your consent.");
  EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::Alert);
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[1]->style(), AlertActionStyle::Cancel);

  root->presentViewController(alert, true);
  EXPECT_EQ(ApplicationWindows::topMostViewController(), alert);
  EXPECT_EQ(alert->view()->frame(), window->bounds()) << "an alert covers the whole window";
  EXPECT_TRUE(ViewTree::findText("Privacy Preferences"));
  env.runUntilIdle();

  ASSERT_TRUE(TouchSandbox::tapText("Do not sell or share"));
  EXPECT_TRUE(events.empty()) << "the dismissal comes first";
  env.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(events, (std::vector<std::string>{"handler Do not sell or share"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(ViewTree::findText("Sell or share"), nullptr);
}

TEST_F(AlertControllerTest, ADisabledOrForeignActionDoesNothing) {
  auto disabled = AlertAction::actionWithTitle("Later", AlertActionStyle::Destructive,
                                               [this](AlertAction& a) { handled(a); });
  disabled->setEnabled(false);
  alert->addAction(disabled);
  root->presentViewController(alert, false);
  env.runUntilIdle();

  auto button = std::dynamic_pointer_cast<Button>(ViewTree::findText("Later"));
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isEnabled());
  TouchSandbox::tap(button);
  EXPECT_FALSE(alert->performAction(disabled));
  EXPECT_FALSE(alert->performAction(AlertAction::actionWithTitle("x", AlertActionStyle::Default)));
  EXPECT_FALSE(alert->performAction(nullptr));
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(root->presentedViewController(), alert);

  // Straight from code, as a test may.
  EXPECT_TRUE(alert->performAction(alert->actions()[0]));
  env.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(events, (std::vector<std::string>{"handler Sell or share"}));
}

}  // namespace
}  // namespace orvane::platform::ui
