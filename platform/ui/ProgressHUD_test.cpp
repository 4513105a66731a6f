#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/ClassRegistry.h"
#include "platform/base/RespondsTo.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/ViewTree.h"
#include "testing/support/UITestSupport.h"

namespace orvane::platform::ui {
namespace {

// A component that can be shown but has no label and cannot be dismissed.
class PartialHUD : public ProgressHUD {
 public:
  using ProgressHUD::ProgressHUD;
  bool respondsToSelector(std::string_view selector) const override {
    static const RespondsTo implemented{"initWithStyle:", "showInView:"};
    return implemented(selector);
  }
};

class ProgressHUDTest : public test::UITest {
 protected:
  void SetUp() override {
    root = test::named("GameViewController");
    window = show(root);
  }

  std::shared_ptr<test::NamedController> root;
  std::shared_ptr<Window> window;
};

TEST_F(ProgressHUDTest, MadeByNameShownAndDismissed) {
  registerClasses(ClassRegistry::shared());
  EXPECT_TRUE(ClassRegistry::shared().responds("ProgressHUD", "-initWithStyle:"));
  auto hud = ProgressHUDClass::makeNamed(ProgressHUD::kClassName, 2);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->style(), ProgressHUD::kStyleDark);
  for (const char* selector : {"initWithStyle:", "setInteractionType:", "textLabel", "HUDView",
                               "showInView:", "dismiss", "setIndicatorView:"}) {
    EXPECT_TRUE(hud->respondsToSelector(selector)) << selector;
  }
  EXPECT_FALSE(hud->respondsToSelector("setProgress:"));

  hud->setInteractionType(ProgressHUD::kBlockTouchesOnHUDView);
  auto label = std::dynamic_pointer_cast<Label>(hud->textLabel());
  ASSERT_TRUE(label);
  label->setText("正在购买...");
  hud->HUDView()->setAlpha(0.9);
  hud->showInView(window);
  EXPECT_TRUE(hud->isVisible());
  EXPECT_EQ(hud->superview(), window);
  EXPECT_EQ(hud->frame(), window->bounds());
  EXPECT_EQ(ViewTree::findText("正在购买..."), label);
  // The box holds the spinner over the text (7 characters of 9.6 points), 20 points around.
  const Rect box = hud->HUDView()->frame();
  EXPECT_EQ(box.size, (Size{7 * 9.6 + 40, 37 + 10 + 19.2 + 40}));
  EXPECT_EQ(box.midX(), window->bounds().midX());
  EXPECT_TRUE(std::dynamic_pointer_cast<ActivityIndicatorView>(hud->indicatorView()));

  // The success indicator, also by name, replaces the spinner; the box follows the new text.
  auto success = NamedClass<View>::makeNamed(ProgressHUDSuccessIndicatorView::kClassName);
  ASSERT_TRUE(success);
  hud->setIndicatorView(success);
  label->setText("restore successful");
  env.runUntilIdle();
  EXPECT_EQ(hud->indicatorView(), success);
  EXPECT_EQ(success->superview(), hud->HUDView());
  EXPECT_EQ(hud->HUDView()->frame().width(), 18 * 9.6 + 40);

  hud->dismiss();
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(hud->superview(), window) << "it fades first";
  env.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(hud->superview(), nullptr);
  hud->dismiss();  // once is enough
}

TEST_F(ProgressHUDTest, TheInteractionTypeSaysWhichTouchesItTakes) {
  auto hud = std::make_shared<ProgressHUD>();
  hud->textLabel();
  hud->showInView(window);
  const Point inBox = hud->HUDView()->center();
  const Point outside{5, 5};
  struct Case {
    int type;
    bool takesInBox;
    bool takesOutside;
  };
  for (const Case& c : {Case{ProgressHUD::kBlockAllTouches, true, true},
                        Case{ProgressHUD::kBlockTouchesOnHUDView, true, false},
                        Case{ProgressHUD::kBlockNoTouches, false, false}}) {
    SCOPED_TRACE(c.type);
    hud->setInteractionType(c.type);
    EXPECT_EQ(ApplicationWindows::hitTest(inBox) != root->view(), c.takesInBox);
    EXPECT_EQ(ApplicationWindows::hitTest(outside) != root->view(), c.takesOutside);
  }
}

TEST_F(ProgressHUDTest, APartialComponentOrNoneAtAll) {
  EXPECT_EQ(ProgressHUDClass::makeNamed(ProgressHUD::kClassName, 0), nullptr) << "none registered";
  EXPECT_FALSE(ClassRegistry::shared().hasClass(ProgressHUD::kClassName));

  ProgressHUDClass::registerClass<PartialHUD>(ClassRegistry::shared(), ProgressHUD::kClassName,
                                              {ProgressHUD::kInitSelector});
  auto hud = ProgressHUDClass::makeNamed(ProgressHUD::kClassName, 0);
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->respondsToSelector("showInView:"));
  EXPECT_FALSE(hud->respondsToSelector("textLabel"));
  EXPECT_FALSE(hud->respondsToSelector("dismiss"));
  EXPECT_EQ(NamedClass<View>::makeNamed(ProgressHUDSuccessIndicatorView::kClassName), nullptr);
}

}  // namespace
}  // namespace orvane::platform::ui
