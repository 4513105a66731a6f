#include "platform/ui/ActivityViewController.h"

#include <utility>

#include "platform/system/Device.h"
#include "platform/system/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace orvane::platform::ui {

ActivityViewController::ActivityViewController(std::vector<Json> activityItems)
    : activityItems_(std::move(activityItems)) {
  const bool pad = Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  setModalPresentationStyle(pad ? ModalPresentationStyle::Popover
                                : ModalPresentationStyle::PageSheet);
}

void ActivityViewController::loadView() {
  auto view = std::make_shared<View>(Screen::mainScreen().bounds());
  view->setBackgroundColor(Color::white());
  auto title = std::make_shared<Label>(Rect{{16, 16}, {288, 24}});
  title->setText(std::to_string(activityItems_.size()) +
                 (activityItems_.size() == 1 ? " item" : " items"));
  view->addSubview(title);
  struct Choice {
    const char* title;
    std::optional<std::string> type;
  };
  const std::vector<Choice> choices = {{"Copy", kActivityTypeCopyToPasteboard},
                                       {"Save to Files", kActivityTypeSaveToFiles},
                                       {"Cancel", std::nullopt}};
  double y = 56;
  for (const auto& choice : choices) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame({{16, y}, {288, 44}});
    button->setTitle(choice.title);
    button->addTarget(
        [weak = weak_from_this(), type = choice.type] {
          auto self = std::static_pointer_cast<ActivityViewController>(weak.lock());
          if (!self) return;
          if (type) {
            self->performActivity(*type);
          } else {
            self->cancel();
          }
        },
        controlEvent::kTouchUpInside);
    view->addSubview(button);
    y += 52;
  }
  setView(std::move(view));
}

bool ActivityViewController::performActivity(const std::string& activityType) {
  return finish(activityType, true);
}

bool ActivityViewController::cancel() { return finish(std::nullopt, false); }

bool ActivityViewController::finish(std::optional<std::string> activityType, bool completed) {
  if (!presentingViewController()) return false;
  dismissViewControllerAnimated(
      true, [weak = weak_from_this(), activityType = std::move(activityType), completed] {
        auto self = std::static_pointer_cast<ActivityViewController>(weak.lock());
        if (self && self->completion_) {
          self->completion_(activityType, completed, Json(nullptr), std::nullopt);
        }
      });
  return true;
}

}  // namespace orvane::platform::ui
