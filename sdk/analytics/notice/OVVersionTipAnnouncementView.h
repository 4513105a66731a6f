#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace orvane {

// Whether the notice speaks Chinese: the first preferred language, lower-cased ("en" when there
// is none), begins with "zh".
bool OVVersionTipUsesChinese();

// The version the notice names: the application's version trimmed, one leading "v" or "V"
// dropped, "1.0.0" when nothing is left.
std::string OVVersionTipDisplayVersion(const std::optional<std::string>& appVersion);

// The full-screen card of the version-update notice: a dimmed backdrop, and a centred panel with
// a gradient, a header (title and close button) and a pane with the version's title and the
// server's message. Its layout follows the view's size within fixed bounds. The close button
// fades the card out and removes it. Main thread only.
class OVVersionTipAnnouncementView : public platform::ui::View {
  struct Token {};

 public:
  static constexpr double kPresentDuration = 0.28;
  static constexpr double kDismissDuration = 0.2;

  // initWithMessage:
  static std::shared_ptr<OVVersionTipAnnouncementView> make(std::string message);
  OVVersionTipAnnouncementView(Token, std::string message);

  std::string className() const override { return "OVVersionTipAnnouncementView"; }

  // Takes the window's bounds, joins it and fades in with the panel growing to its size.
  void presentInWindow(const std::shared_ptr<platform::ui::View>& window);
  void dismiss();

  const std::string& announcementMessage() const { return announcementMessage_; }
  std::shared_ptr<platform::ui::View> panelView() const { return panelView_; }
  std::shared_ptr<platform::ui::GradientLayer> panelGradientLayer() const {
    return panelGradientLayer_;
  }
  std::shared_ptr<platform::ui::View> headerView() const { return headerView_; }
  std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }
  std::shared_ptr<platform::ui::View> rightPane() const { return rightPane_; }
  std::shared_ptr<platform::ui::Label> rightTitleLabel() const { return rightTitleLabel_; }
  std::shared_ptr<platform::ui::TextView> messageTextView() const { return messageTextView_; }

  void layoutSubviews() override;

 private:
  void build();

  std::string announcementMessage_;
  std::shared_ptr<platform::ui::View> panelView_;
  std::shared_ptr<platform::ui::GradientLayer> panelGradientLayer_;
  std::shared_ptr<platform::ui::View> headerView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Button> closeButton_;
  std::shared_ptr<platform::ui::View> rightPane_;
  std::shared_ptr<platform::ui::Label> rightTitleLabel_;
  std::shared_ptr<platform::ui::TextView> messageTextView_;
};

}  // namespace orvane
