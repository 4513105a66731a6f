#include "platform/ui/AlertController.h"

#include <algorithm>
#include <utility>

#include "platform/system/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainThread.h"

namespace orvane::platform::ui {

namespace {

constexpr double kPadding = 16;

std::shared_ptr<Label> boxLabel(const std::optional<std::string>& text, const Font& font,
                                double top) {
  auto label = std::make_shared<Label>();
  label->setText(text);
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  label->pin({.top = Pin{top}, .leading = Pin{kPadding}, .trailing = Pin{kPadding}});
  return label;
}

}  // namespace

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::optional<std::string> title,
                                                          AlertActionStyle style, Handler handler) {
  return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(
    std::optional<std::string> title, std::optional<std::string> message,
    AlertControllerStyle preferredStyle) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
}

AlertController::AlertController(std::optional<std::string> title,
                                 std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : message_(std::move(message)), preferredStyle_(preferredStyle) {
  setTitle(std::move(title));
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  checkMainThread("addAction");
  if (action) actions_.push_back(std::move(action));
}

bool AlertController::performAction(const std::shared_ptr<AlertAction>& action) {
  if (!action || !action->isEnabled() ||
      std::find(actions_.begin(), actions_.end(), action) == actions_.end()) {
    return false;
  }
  dismissViewControllerAnimated(true, [action] {
    if (action->handler_) action->handler_(*action);
  });
  return true;
}

// Laid out once, from the texts and actions the alert has when it is first shown.
void AlertController::loadView() {
  auto backdrop = std::make_shared<View>(Screen::mainScreen().bounds());
  backdrop->setBackgroundColor(Color::black().withAlphaComponent(0.2));
  setView(backdrop);

  auto box = std::make_shared<View>();
  box->setBackgroundColor(Color::white());
  box->setCornerRadius(14);
  box->setClipsToBounds(true);
  backdrop->addSubview(box);

  const Font titleFont = Font::systemFontOfSize(17, FontWeight::Semibold);
  const Font messageFont = Font::systemFontOfSize(13);
  const double textWidth = kWidth - 2 * kPadding;
  double y = kPadding;
  auto titleLabel = boxLabel(title(), titleFont, y);
  box->addSubview(titleLabel);
  y += titleLabel->sizeThatFits({textWidth, 0}).height;
  if (message_) {
    y += 4;
    auto messageLabel = boxLabel(message_, messageFont, y);
    box->addSubview(messageLabel);
    y += messageLabel->sizeThatFits({textWidth, 0}).height;
  }
  y += kPadding;

  std::weak_ptr<AlertController> weak =
      std::static_pointer_cast<AlertController>(shared_from_this());
  for (const auto& action : actions_) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle(action->title());
    button->setEnabled(action->isEnabled());
    button->titleLabel()->setFont(action->style() == AlertActionStyle::Cancel ? titleFont : Font{});
    if (action->style() == AlertActionStyle::Destructive) {
      button->setTitleColor(Color::rgb(255, 59, 48));
    }
    button->addTarget(
        [weak, action = std::weak_ptr<AlertAction>(action)] {
          if (auto alert = weak.lock()) alert->performAction(action.lock());
        },
        controlEvent::kTouchUpInside);
    button->pin({.top = Pin{y}, .leading = Pin{0}, .trailing = Pin{0}, .height = kButtonHeight});
    box->addSubview(button);
    y += kButtonHeight;
  }
  box->pin({.centerX = 0, .centerY = 0, .width = kWidth, .height = y});
}

}  // namespace orvane::platform::ui
