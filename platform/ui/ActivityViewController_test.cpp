#include "platform/ui/ActivityViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/system/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

struct Outcome {
  bool called = false;
  std::optional<std::string> type;
  bool completed = false;
  bool presentedStill = false;
};

class ActivityViewControllerTest : public test::UITest {
 protected:
  void start() {
    root = test::named("RootViewController");
    window = show(root);
    anchorButton = Button::buttonWithType(ButtonType::System);
    anchorButton->setFrame({{300, 60}, {40, 30}});
    root->view()->addSubview(anchorButton);
    sheet = std::make_shared<ActivityViewController>(
        std::vector<Json>{"file:///tmp/Orvane_Log_20260101_080000.txt"});
    sheet->setCompletionWithItemsHandler([this](const std::optional<std::string>& type,
                                                bool completed, const Json&,
                                                const std::optional<Error>&) {
      outcome.called = true;
      outcome.type = type;
      outcome.completed = completed;
      outcome.presentedStill = root->presentedViewController() != nullptr;
    });
  }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
  std::shared_ptr<Button> anchorButton;
  std::shared_ptr<ActivityViewController> sheet;
  Outcome outcome;
};

TEST_F(ActivityViewControllerTest, OnAPhoneItIsASheetAndAChoiceCompletesAfterTheDismissal) {
  start();
  EXPECT_EQ(sheet->className(), "UIActivityViewController");
  EXPECT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::PageSheet);
  EXPECT_EQ(sheet->popoverPresentationController(), nullptr);
  EXPECT_EQ(sheet->activityItems().size(), 1u);
  EXPECT_FALSE(sheet->cancel()) << "not presented";

  bool shown = false;
  root->presentViewController(sheet, true, [&] { shown = true; });
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ViewTree::findText("1 item"));
  ASSERT_TRUE(TouchSandbox::tapText("Save to Files"));
  EXPECT_FALSE(outcome.called);
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(outcome.called);
  EXPECT_EQ(outcome.type, ActivityViewController::kActivityTypeSaveToFiles);
  EXPECT_TRUE(outcome.completed);
  EXPECT_FALSE(outcome.presentedStill);
}

TEST_F(ActivityViewControllerTest, CancellingCompletesWithoutAnActivity) {
  start();
  root->presentViewController(sheet, false);
  env.runUntilIdle();
  ASSERT_TRUE(TouchSandbox::tapText("Cancel"));
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(outcome.called);
  EXPECT_EQ(outcome.type, std::nullopt);
  EXPECT_FALSE(outcome.completed);
}

TEST_F(ActivityViewControllerTest, OnAPadItMustBeAnchored) {
  Device::Sandbox::setProfile(DeviceProfile::pad());
  start();
  ASSERT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::Popover);
  auto popover = sheet->popoverPresentationController();
  ASSERT_TRUE(popover);
  EXPECT_EQ(popover->permittedArrowDirections(), popoverArrow::kAny);

  bool shown = false;
  root->presentViewController(sheet, true, [&] { shown = true; });
  env.advance(ViewController::kTransitionDuration);
  EXPECT_FALSE(shown);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(env.log().contains(
      "UIPopoverPresentationController (UIActivityViewController) should have a non-nil "
      "sourceView or barButtonItem set before the presentation occurs."));

  popover->setSourceView(anchorButton);
  popover->setSourceRect(anchorButton->bounds());
  root->presentViewController(sheet, true, [&] { shown = true; });
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(shown);
  // Below the button, centred on it, inside the window.
  const Rect frame = sheet->view()->frame();
  EXPECT_EQ(frame.size, PopoverPresentationController::kContentSize);
  EXPECT_EQ(frame.origin.y, 60 + 30 + PopoverPresentationController::kMargin);
  EXPECT_EQ(frame.midX(), 320);
  EXPECT_TRUE(sheet->performActivity(ActivityViewController::kActivityTypeCopyToPasteboard));
  env.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(outcome.type, ActivityViewController::kActivityTypeCopyToPasteboard);
}

TEST_F(ActivityViewControllerTest, APopoverStaysInsideTheWindow) {
  PopoverPresentationController popover;
  const Rect bounds{{0, 0}, {820, 1180}};
  EXPECT_EQ(popover.frameInWindow(bounds), bounds) << "no source: the whole window";
  auto screen = std::make_shared<View>(bounds);
  auto source = std::make_shared<View>(Rect{{780, 1150}, {30, 20}});
  screen->addSubview(source);
  popover.setSourceView(source);
  // No room below: above the source; no room right: pulled in by the margin.
  EXPECT_EQ(popover.frameInWindow(bounds),
            (Rect{{820 - 8 - 320, 1150 - 8 - 400}, PopoverPresentationController::kContentSize}));
}

}  // namespace
}  // namespace orvane::platform::ui
