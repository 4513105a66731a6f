#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

class AlertController;

// The numbers are the platform's (UIAlertActionStyle).
enum class AlertActionStyle : int { Default = 0, Cancel = 1, Destructive = 2 };

// One button of an alert (UIAlertAction).
class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;

  static std::shared_ptr<AlertAction> actionWithTitle(
      std::optional<std::string> title, AlertActionStyle style,
      Handler handler = {});  // actionWithTitle:style:handler:

  AlertAction(std::optional<std::string> title, AlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

  const std::optional<std::string>& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  friend class AlertController;

  std::optional<std::string> title_;
  AlertActionStyle style_;
  Handler handler_;
  bool enabled_ = true;
};

// The numbers are the platform's (UIAlertControllerStyle).
enum class AlertControllerStyle : int { ActionSheet = 0, Alert = 1 };

// A system alert (UIAlertController), presented like any controller (over the full screen). Its
// view is a dimmed backdrop with a centred box: the title, the message, and one button per
// action in the order added, so a test finds an action's title and taps it like the player. A
// tap on an enabled action dismisses the alert (animated) and then runs the action's handler.
// Main thread only.
class AlertController : public ViewController {
 public:
  static constexpr double kWidth = 270;
  static constexpr double kButtonHeight = 44;

  static std::shared_ptr<AlertController> alertControllerWithTitle(
      std::optional<std::string> title, std::optional<std::string> message,
      AlertControllerStyle preferredStyle);  // alertControllerWithTitle:message:preferredStyle:

  AlertController(std::optional<std::string> title, std::optional<std::string> message,
                  AlertControllerStyle preferredStyle);

  std::string className() const override { return "UIAlertController"; }

  const std::optional<std::string>& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return preferredStyle_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }

  // The player taps the action: false when it is not one of this alert's or is disabled.
  bool performAction(const std::shared_ptr<AlertAction>& action);

 protected:
  void loadView() override;

 private:
  std::optional<std::string> message_;
  AlertControllerStyle preferredStyle_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
};

}  // namespace orvane::platform::ui
