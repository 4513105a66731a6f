#include "sdk/account/login/KVLoginCustomDialogView.h"

#include <limits>
#include <utility>

#include "platform/dispatch/Queue.h"
#include "platform/system/Screen.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/account/login/KVLocalizationHelper.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::Rect;
using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::Label;
using platform::ui::TextAlignment;
using platform::ui::Transform;
using platform::ui::View;

constexpr KVLogTag kTag = KVLogTagLogin;

struct CardTexts {
  std::string title;
  std::string message;
  std::string confirm;
  TextAlignment messageAlignment = TextAlignment::Center;
};

std::string localized(const char* key) {
  return KVLocalizationHelper::localizedStringForKey(key).value_or("");
}

CardTexts textsForType(KVLoginDialogType type) {
  switch (type) {
    case KVLoginDialogTypeSwitchAccount:
    case KVLoginDialogTypeDeviceBound:
      return {localized("login_prompt"), localized("switch_account_msg"), localized("confirm")};
    case KVLoginDialogTypeReLogin:
      return {localized("login_prompt"), localized("async_login_msg"), localized("login")};
    case KVLoginDialogTypeDataMigration:
      return {localized("data_migration_title"), localized("data_migration_msg"),
              localized("confirm"), TextAlignment::Natural};
    default:
      return {"", "", localized("confirm")};
  }
}

std::shared_ptr<Button> makeButton(const std::string& title, const Color& titleColor,
                                   const Color& background) {
  auto button = Button::buttonWithType(platform::ui::ButtonType::Custom);
  button->setTitle(title);
  button->setTitleColor(titleColor);
  button->setBackgroundColor(background);
  button->titleLabel()->setFont(Font::systemFontOfSize(16, FontWeight::Medium));
  button->setCornerRadius(KVLoginCustomDialogView::kButtonCornerRadius);
  return button;
}

// The first window of the first foreground-active scene, else the key window.
std::shared_ptr<platform::ui::Window> hostWindow() {
  for (const auto& scene : platform::ui::ApplicationWindows::connectedScenes()) {
    if (scene->activationState() != platform::ui::SceneActivationState::ForegroundActive) continue;
    auto windows = scene->windows();
    if (!windows.empty()) return windows.front();
    break;
  }
  return platform::ui::ApplicationWindows::keyWindow();
}

}  // namespace

void KVLoginCustomDialogView::showDialogWithType(KVLoginDialogType type, Block confirmBlock,
                                                 Block cancelBlock) {
  platform::dispatch::mainQueue().async([type, confirmBlock = std::move(confirmBlock),
                                         cancelBlock = std::move(cancelBlock)]() mutable {
    KVLogUtils::info(kTag, "[KVLoginCustomDialogView] Preparing to show dialog of type: %ld", type);
    auto view = std::make_shared<KVLoginCustomDialogView>(platform::Screen::mainScreen().bounds());
    view->setupWithType(type, std::move(confirmBlock), std::move(cancelBlock));
    view->show();
  });
}

KVLoginCustomDialogView::KVLoginCustomDialogView(const Rect& frame) : View(frame) {}

bool KVLoginCustomDialogView::hasCancelButton(KVLoginDialogType type) {
  return type == KVLoginDialogTypeDataMigration || type > KVLoginDialogTypeDeviceBound;
}

std::shared_ptr<KVLoginCustomDialogView> KVLoginCustomDialogView::self() {
  return std::static_pointer_cast<KVLoginCustomDialogView>(shared_from_this());
}

void KVLoginCustomDialogView::setupWithType(KVLoginDialogType type, Block confirmBlock,
                                            Block cancelBlock) {
  currentType_ = type;
  confirmBlock_ = std::move(confirmBlock);
  cancelBlock_ = std::move(cancelBlock);
  setBackgroundColor(Color::black().withAlphaComponent(0.5));

  const CardTexts texts = textsForType(type);
  contentView_ = std::make_shared<View>();
  contentView_->setBackgroundColor(Color::white());
  contentView_->setCornerRadius(kCardCornerRadius);
  contentView_->setClipsToBounds(true);
  addSubview(contentView_);

  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setText(texts.title);
  titleLabel_->setFont(Font::boldSystemFontOfSize(20));
  titleLabel_->setTextColor(Color::rgb(29, 33, 41));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  contentView_->addSubview(titleLabel_);

  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setText(texts.message);
  messageLabel_->setFont(Font::systemFontOfSize(16));
  messageLabel_->setTextColor(Color::rgb(78, 89, 105));
  messageLabel_->setTextAlignment(texts.messageAlignment);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setLineSpacing(kMessageLineSpacing);
  contentView_->addSubview(messageLabel_);

  std::weak_ptr<KVLoginCustomDialogView> weak = self();
  confirmButton_ = makeButton(texts.confirm, Color::white(), Color::rgb(22, 93, 255));
  confirmButton_->addTarget(
      [weak] {
        if (auto view = weak.lock()) view->confirmAction();
      },
      platform::ui::controlEvent::kTouchUpInside);
  contentView_->addSubview(confirmButton_);

  if (hasCancelButton(type)) {
    cancelButton_ =
        makeButton(localized("cancel"), Color::rgb(78, 89, 105), Color::rgb(242, 243, 245));
    cancelButton_->addTarget(
        [weak] {
          if (auto view = weak.lock()) view->cancelAction();
        },
        platform::ui::controlEvent::kTouchUpInside);
    contentView_->addSubview(cancelButton_);
  }
}

void KVLoginCustomDialogView::layoutSubviews() {
  View::layoutSubviews();
  if (!contentView_) return;
  const double inner = kCardWidth - 2 * kSideInset;
  const double unlimited = std::numeric_limits<double>::infinity();

  double y = kTitleTop;
  const double titleHeight = titleLabel_->sizeThatFits({inner, unlimited}).height;
  titleLabel_->setFrame({{kSideInset, y}, {inner, titleHeight}});
  y += titleHeight + kMessageTop;
  const double messageHeight = messageLabel_->sizeThatFits({inner, unlimited}).height;
  messageLabel_->setFrame({{kSideInset, y}, {inner, messageHeight}});
  y += messageHeight + kConfirmTop;
  confirmButton_->setFrame({{kSideInset, y}, {inner, kButtonHeight}});
  y += kButtonHeight;
  if (cancelButton_) {
    y += kCancelTop;
    cancelButton_->setFrame({{kSideInset, y}, {inner, kButtonHeight}});
    y += kButtonHeight;
  }
  const double height = y + kBottomInset;
  const Rect area = bounds();
  contentView_->setFrame({{(area.size.width - kCardWidth) / 2, (area.size.height - height) / 2},
                          {kCardWidth, height}});
}

void KVLoginCustomDialogView::show() {
  auto window = hostWindow();
  if (!window) {
    KVLogUtils::warning(kTag, "[KVLoginCustomDialogView] No window to show dialog of type: %ld",
                        currentType_);
    return;
  }
  window->addSubview(self());
  layoutIfNeeded();

  contentView_->setAlpha(0);
  contentView_->setTransform(Transform::scale(0.8, 0.8));
  setAlpha(0);
  auto view = self();
  View::animateWithDuration(
      kShowDuration, 0, 0.8, 1, View::kAnimationOptionCurveEaseOut,
      [view] {
        view->setAlpha(1);
        view->contentView_->setAlpha(1);
        view->contentView_->setTransform(Transform::identity());
      },
      nullptr);
}

void KVLoginCustomDialogView::dismiss() {
  KVLogUtils::info(kTag, "[KVLoginCustomDialogView] dismiss started");
  auto view = self();
  View::animateWithDuration(
      kDismissDuration,
      [view] {
        view->setAlpha(0);
        view->contentView_->setAlpha(0);
        view->contentView_->setTransform(Transform::scale(0.8, 0.8));
      },
      [view](bool) {
        KVLogUtils::info(kTag,
                         "[KVLoginCustomDialogView] dismiss finished, removing from superview");
        view->removeFromSuperview();
      });
}

void KVLoginCustomDialogView::afterHandlerDelay(
    std::function<void(KVLoginCustomDialogView&)> work) {
  auto view = self();
  platform::dispatch::mainQueue().after(
      std::chrono::milliseconds(static_cast<int64_t>(kHandlerDelay * 1000)),
      [view, work = std::move(work)] { work(*view); });
}

void KVLoginCustomDialogView::confirmAction() {
  if (answered_) return;
  answered_ = true;
  KVLogUtils::info(kTag, "[KVLoginCustomDialogView] User clicked confirm button. Type: %ld",
                   currentType_);
  dismiss();
  afterHandlerDelay([](KVLoginCustomDialogView& view) {
    if (!view.confirmBlock_) {
      KVLogUtils::warning(kTag, "[KVLoginCustomDialogView] confirmBlock is nil!");
      return;
    }
    KVLogUtils::info(kTag, "[KVLoginCustomDialogView] Executing confirmBlock...");
    view.confirmBlock_();
  });
}

void KVLoginCustomDialogView::cancelAction() {
  if (answered_) return;
  answered_ = true;
  KVLogUtils::info(kTag, "[KVLoginCustomDialogView] User clicked cancel button. Type: %ld",
                   currentType_);
  dismiss();
  afterHandlerDelay([](KVLoginCustomDialogView& view) {
    if (view.cancelBlock_) view.cancelBlock_();
  });
}

}  // namespace orvane
