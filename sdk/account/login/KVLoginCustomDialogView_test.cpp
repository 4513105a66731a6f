#include "sdk/account/login/KVLoginCustomDialogView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Locale.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/account/login/KVLocalizationHelper.h"
#include "testing/TestEnvironment.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::Rect;
using platform::ui::Animation;
using platform::ui::AnimationLog;
using platform::ui::Color;
using platform::ui::FontWeight;
using platform::ui::TextAlignment;
using platform::ui::TouchSandbox;
using platform::ui::Transform;
using platform::ui::Window;
using std::chrono::milliseconds;

constexpr double kScreenWidth = 390;  // the phone profile
constexpr double kScreenHeight = 844;

void expectFrame(const Rect& actual, double x, double y, double width, double height) {
  EXPECT_NEAR(actual.origin.x, x, 1e-9);
  EXPECT_NEAR(actual.origin.y, y, 1e-9);
  EXPECT_NEAR(actual.size.width, width, 1e-9);
  EXPECT_NEAR(actual.size.height, height, 1e-9);
}

class KVLoginCustomDialogViewTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
  }

  // Shows a card whose handlers count, and returns it once it is on the screen.
  std::shared_ptr<KVLoginCustomDialogView> show(KVLoginDialogType type, bool withConfirm = true,
                                                bool withCancel = true) {
    KVLoginCustomDialogView::Block confirm;
    KVLoginCustomDialogView::Block cancel;
    if (withConfirm) confirm = [this] { ++confirms; };
    if (withCancel) cancel = [this] { ++cancels; };
    KVLoginCustomDialogView::showDialogWithType(type, confirm, cancel);
    env.runUntilIdle();
    return card();
  }

  static std::shared_ptr<KVLoginCustomDialogView> card() {
    for (const auto& shown : platform::ui::ApplicationWindows::windows()) {
      for (const auto& view : shown->subviews()) {
        if (auto dialog = std::dynamic_pointer_cast<KVLoginCustomDialogView>(view)) return dialog;
      }
    }
    return nullptr;
  }

  static void preferLanguages(std::vector<std::string> languages) {
    platform::Locale::setCurrent(
        platform::Locale("en_US", test::TestEnvironment::kTimeZone, std::move(languages)));
  }

  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  std::shared_ptr<Window> window;
  int confirms = 0;
  int cancels = 0;
};

TEST_F(KVLoginCustomDialogViewTest, TextsAndButtonsPerType) {
  struct Case {
    KVLoginDialogType type;
    const char* title;
    const char* message;
    const char* confirm;
    bool cancel;
    TextAlignment alignment;
  };
  const Case cases[] = {
      {0, "Login Notice", "Already logged in. Switch account?", "Confirm", false,
       TextAlignment::Center},
      {1, "Login Notice", "Account logged in on another device. Please re-login.", "Log In", false,
       TextAlignment::Center},
      {2, "Data Transfer",
       "For data safety, please confirm before binding\n\nBind account on old device;\nLog in on "
       "new device;\nData will sync after binding\nNote: Data on new device will be overwritten "
       "and cannot be recovered.",
       "Confirm", true, TextAlignment::Natural},
      {3, "Login Notice", "Already logged in. Switch account?", "Confirm", false,
       TextAlignment::Center},
      {4, "", "", "Confirm", true, TextAlignment::Center},
      {7, "", "", "Confirm", true, TextAlignment::Center},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto dialog = show(c.type);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentType(), c.type);
    EXPECT_EQ(dialog->titleLabel()->text(), c.title);
    EXPECT_EQ(dialog->messageLabel()->text(), c.message);
    EXPECT_EQ(dialog->messageLabel()->textAlignment(), c.alignment);
    EXPECT_EQ(dialog->confirmButton()->currentTitle(), c.confirm);
    EXPECT_EQ(dialog->cancelButton() != nullptr, c.cancel);
    if (c.cancel) {
      EXPECT_EQ(dialog->cancelButton()->currentTitle(), "Cancel");
    }
    EXPECT_EQ(KVLoginCustomDialogView::hasCancelButton(c.type), c.cancel);
    dialog->removeFromSuperview();
  }
}

TEST_F(KVLoginCustomDialogViewTest, TextsFollowTheLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> preferred;
    std::optional<std::string> forced;
    const char* title;
    const char* confirm;
    const char* cancel;
  };
  const Case cases[] = {
      {"preferred zh-Hans", {"zh-Hans-CN"}, std::nullopt, "数据迁移确认", "确认", "取消"},
      {"preferred zh-HK", {"zh-HK"}, std::nullopt, "數據遷移確認", "確認", "取消"},
      {"preferred ja", {"ja-JP"}, std::nullopt, "データ移行の確認", "確認", "キャンセル"},
      {"forced ko over ja", {"ja-JP"}, "ko", "데이터 마이그레이션 확인", "확인", "취소"},
      {"preferred pt-BR",
       {"pt-BR"},
       std::nullopt,
       "Confirmação de Migração",
       "Confirmar",
       "Cancelar"},
      {"English fallback", {"fr-FR"}, std::nullopt, "Data Transfer", "Confirm", "Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    preferLanguages(c.preferred);
    KVLocalizationHelper::setForcedLanguageCode(c.forced);
    auto dialog = show(KVLoginDialogTypeDataMigration);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), c.title);
    EXPECT_EQ(dialog->confirmButton()->currentTitle(), c.confirm);
    EXPECT_EQ(dialog->cancelButton()->currentTitle(), c.cancel);
    dialog->removeFromSuperview();
  }
  preferLanguages({"ko-KR"});
  KVLocalizationHelper::setForcedLanguageCode(std::nullopt);
  auto dialog = show(KVLoginDialogTypeReLogin);
  EXPECT_EQ(dialog->confirmButton()->currentTitle(), "로그인");
}

TEST_F(KVLoginCustomDialogViewTest, FramesOnThePhoneFollowTheConstants) {
  // Type 0 in English: a one-line bold title of 20 points (24 high), a message of 16 points
  // wrapped at 28 characters into two lines (2 × 19.2 + 6), one button.
  auto dialog = show(KVLoginDialogTypeSwitchAccount);
  ASSERT_TRUE(dialog);
  expectFrame(dialog->frame(), 0, 0, kScreenWidth, kScreenHeight);
  const double height = 32 + 24 + 16 + 44.4 + 32 + 44 + 24;
  expectFrame(dialog->contentView()->frame(), (kScreenWidth - 320) / 2,
              (kScreenHeight - height) / 2, 320, height);
  expectFrame(dialog->titleLabel()->frame(), 24, 32, 272, 24);
  expectFrame(dialog->messageLabel()->frame(), 24, 72, 272, 44.4);
  expectFrame(dialog->confirmButton()->frame(), 24, 72 + 44.4 + 32, 272, 44);
  dialog->removeFromSuperview();

  // Type 2: nine message lines (two, an empty one, three single ones, three), and a cancel
  // button 16 below the confirm button.
  dialog = show(KVLoginDialogTypeDataMigration);
  const double message = 9 * 19.2 + 8 * 6;
  const double confirmTop = 72 + message + 32;
  const double cancelTop = confirmTop + 44 + 16;
  const double tall = cancelTop + 44 + 24;
  expectFrame(dialog->messageLabel()->frame(), 24, 72, 272, message);
  expectFrame(dialog->confirmButton()->frame(), 24, confirmTop, 272, 44);
  expectFrame(dialog->cancelButton()->frame(), 24, cancelTop, 272, 44);
  expectFrame(dialog->contentView()->frame(), 35, (kScreenHeight - tall) / 2, 320, tall);
  dialog->removeFromSuperview();

  // Above 3: no title or message, the two buttons alone.
  dialog = show(7);
  expectFrame(dialog->titleLabel()->frame(), 24, 32, 272, 0);
  expectFrame(dialog->messageLabel()->frame(), 24, 48, 272, 0);
  expectFrame(dialog->confirmButton()->frame(), 24, 80, 272, 44);
  expectFrame(dialog->cancelButton()->frame(), 24, 140, 272, 44);
  EXPECT_NEAR(dialog->contentView()->frame().size.height, 208, 1e-9);
}

TEST_F(KVLoginCustomDialogViewTest, TheLooksOfTheCard) {
  auto dialog = show(KVLoginDialogTypeDataMigration);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->backgroundColor(), Color::rgb(0, 0, 0, 0.5));
  const auto& content = dialog->contentView();
  EXPECT_EQ(content->backgroundColor(), Color::white());
  EXPECT_EQ(content->cornerRadius(), 4);
  EXPECT_TRUE(content->clipsToBounds());

  EXPECT_EQ(dialog->titleLabel()->font().pointSize, 20);
  EXPECT_EQ(dialog->titleLabel()->font().weight, FontWeight::Bold);
  EXPECT_EQ(dialog->titleLabel()->textColor(), Color::rgb(29, 33, 41));
  EXPECT_EQ(dialog->titleLabel()->textAlignment(), TextAlignment::Center);
  EXPECT_EQ(dialog->messageLabel()->font().pointSize, 16);
  EXPECT_EQ(dialog->messageLabel()->font().weight, FontWeight::Regular);
  EXPECT_EQ(dialog->messageLabel()->textColor(), Color::rgb(78, 89, 105));
  EXPECT_EQ(dialog->messageLabel()->numberOfLines(), 0);
  EXPECT_EQ(dialog->messageLabel()->lineSpacing(), 6);

  const auto& confirm = dialog->confirmButton();
  EXPECT_EQ(confirm->titleColorForState(0), Color::white());
  EXPECT_EQ(confirm->backgroundColor(), Color::rgb(22, 93, 255));
  EXPECT_EQ(confirm->titleLabel()->font().pointSize, 16);
  EXPECT_EQ(confirm->titleLabel()->font().weight, FontWeight::Medium);
  EXPECT_EQ(confirm->cornerRadius(), 22);
  const auto& cancel = dialog->cancelButton();
  EXPECT_EQ(cancel->titleColorForState(0), Color::rgb(78, 89, 105));
  EXPECT_EQ(cancel->backgroundColor(), Color::rgb(242, 243, 245));
  EXPECT_EQ(cancel->titleLabel()->font().weight, FontWeight::Medium);
  EXPECT_EQ(cancel->cornerRadius(), 22);
}

TEST_F(KVLoginCustomDialogViewTest, ShownLaterOnTheMainQueueWithASpringAnimation) {
  KVLoginCustomDialogView::showDialogWithType(KVLoginDialogTypeReLogin, nullptr, nullptr);
  EXPECT_EQ(card(), nullptr) << "the call returns before the card is built";
  env.runUntilIdle();
  auto dialog = card();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->superview(), window);
  ASSERT_EQ(AnimationLog::animations().size(), 1u);
  EXPECT_EQ(AnimationLog::animations().front(),
            (Animation{0.25, 0, platform::ui::View::kAnimationOptionCurveEaseOut, 0.8, 1.0}));
  EXPECT_EQ(dialog->alpha(), 1);
  EXPECT_EQ(dialog->contentView()->alpha(), 1);
  EXPECT_TRUE(dialog->contentView()->transform().isIdentity());
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] Preparing to show dialog of type: 1"));
}

TEST_F(KVLoginCustomDialogViewTest, ATapDismissesAndRunsTheHandlerAfterThreeHundredFiftyMs) {
  auto dialog = show(KVLoginDialogTypeDataMigration);
  ASSERT_TRUE(TouchSandbox::tapText("Confirm"));
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] User clicked confirm button. Type: 2"));
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] dismiss started"));
  ASSERT_EQ(AnimationLog::animations().size(), 2u);
  EXPECT_EQ(AnimationLog::animations().back(), (Animation{0.2, 0, 0, std::nullopt, std::nullopt}));
  EXPECT_EQ(dialog->alpha(), 0);
  EXPECT_EQ(dialog->contentView()->alpha(), 0);
  EXPECT_EQ(dialog->contentView()->transform(), Transform::scale(0.8, 0.8));

  env.advance(milliseconds(199));
  EXPECT_EQ(dialog->superview(), window) << "removed when the animation ends";
  env.advance(milliseconds(1));
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] dismiss finished, removing from superview"));
  env.advance(milliseconds(149));
  EXPECT_EQ(confirms, 0);
  env.advance(milliseconds(1));
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] Executing confirmBlock..."));
}

TEST_F(KVLoginCustomDialogViewTest, TheCancelButtonRunsTheCancelHandler) {
  show(KVLoginDialogTypeDataMigration);
  ASSERT_TRUE(TouchSandbox::tapText("Cancel"));
  env.advance(milliseconds(350));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(confirms, 0);
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] User clicked cancel button. Type: 2"));
}

TEST_F(KVLoginCustomDialogViewTest, MissingHandlersAreSkipped) {
  show(KVLoginDialogTypeDataMigration, false, false);
  ASSERT_TRUE(TouchSandbox::tapText("Confirm"));
  env.advance(milliseconds(350));
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] confirmBlock is nil!"));
  EXPECT_FALSE(logged("Executing confirmBlock"));

  show(KVLoginDialogTypeDataMigration, false, false);
  ASSERT_TRUE(TouchSandbox::tapText("Cancel"));
  env.advance(milliseconds(350));  // nothing to run, nothing fails
  EXPECT_EQ(card(), nullptr);
}

TEST_F(KVLoginCustomDialogViewTest, OnlyTheFirstAnswerCounts) {
  auto dialog = show(KVLoginDialogTypeDataMigration);
  dialog->confirmAction();
  dialog->confirmAction();
  dialog->cancelAction();
  env.advance(milliseconds(400));
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(cancels, 0);
}

TEST_F(KVLoginCustomDialogViewTest, TheCardGoesOverTheFirstWindowOfTheFirstActiveScene) {
  ASSERT_TRUE(platform::ui::test::coldStartWithScenes());
  auto first = platform::ui::ApplicationWindows::connectedScenes().front();
  auto second = platform::ui::ApplicationSandbox::connectScene();
  auto firstMain = std::make_shared<Window>(first);
  auto firstOther = std::make_shared<Window>(first);
  auto secondMain = std::make_shared<Window>(second);
  firstMain->setHidden(false);
  firstOther->makeKeyAndVisible();
  secondMain->setHidden(false);

  auto dialog = show(KVLoginDialogTypeSwitchAccount);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->superview(), firstMain) << "its first window, not the key window";
  dialog->removeFromSuperview();

  platform::ui::ApplicationSandbox::enterBackground(first);
  dialog = show(KVLoginDialogTypeSwitchAccount);
  EXPECT_EQ(dialog->superview(), secondMain);
  dialog->removeFromSuperview();

  platform::ui::ApplicationSandbox::enterBackground(second);
  window->makeKeyAndVisible();
  dialog = show(KVLoginDialogTypeSwitchAccount);
  EXPECT_EQ(dialog->superview(), window) << "no active scene: the key window";
}

TEST_F(KVLoginCustomDialogViewTest, WithoutAWindowNothingIsShown) {
  window->setHidden(true);
  EXPECT_EQ(show(KVLoginDialogTypeSwitchAccount), nullptr);
  EXPECT_TRUE(logged("[KVLoginCustomDialogView] No window to show dialog of type: 0"));
}

}  // namespace
}  // namespace orvane
