#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace orvane {

// The cards of the login flow, by type (stored as the view's currentType).
using KVLoginDialogType = uint64_t;
enum : KVLoginDialogType {
  KVLoginDialogTypeSwitchAccount = 0,  // "login_prompt" / "switch_account_msg", confirm
  KVLoginDialogTypeReLogin = 1,        // "login_prompt" / "async_login_msg", "login"
  KVLoginDialogTypeDataMigration = 2,  // "data_migration_title" / "_msg", confirm and cancel
  KVLoginDialogTypeDeviceBound = 3,    // "login_prompt" / "switch_account_msg", confirm
  // Above 3: no title or message, confirm and cancel.
};

// A modal card over the whole screen: a dimmed full-screen view holding a white card with a
// title, a message and one or two buttons, texts from KVLocalizationHelper. The buttons are the
// only way out: a tap dismisses the card and, 0.35 s later on the main queue, runs its handler.
// Only the first tap counts. Main thread only, except showDialogWithType.
class KVLoginCustomDialogView : public platform::ui::View {
 public:
  using Block = std::function<void()>;

  // Layout, in points.
  static constexpr double kCardWidth = 320;
  static constexpr double kCardCornerRadius = 4;
  static constexpr double kSideInset = 24;
  static constexpr double kTitleTop = 32;
  static constexpr double kMessageTop = 16;
  static constexpr double kConfirmTop = 32;
  static constexpr double kCancelTop = 16;
  static constexpr double kButtonHeight = 44;
  static constexpr double kButtonCornerRadius = 22;
  static constexpr double kBottomInset = 24;
  static constexpr double kMessageLineSpacing = 6;
  // Animations and the handler's delay, in seconds.
  static constexpr double kShowDuration = 0.25;
  static constexpr double kDismissDuration = 0.2;
  static constexpr double kHandlerDelay = 0.35;

  // Returns at once; the card is built and shown on the main queue, over the first window of the
  // first foreground-active scene, else the key window. Either block may be empty.
  static void showDialogWithType(
      KVLoginDialogType type, Block confirmBlock,
      Block cancelBlock);  // showDialogWithType:confirmBlock:cancelBlock:

  explicit KVLoginCustomDialogView(const platform::Rect& frame);

  std::string className() const override { return "KVLoginCustomDialogView"; }

  KVLoginDialogType currentType() const { return currentType_; }
  const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<platform::ui::Button>& confirmButton() const { return confirmButton_; }
  // None for the types without a cancel button.
  const std::shared_ptr<platform::ui::Button>& cancelButton() const { return cancelButton_; }

  // The buttons' touch-up-inside targets.
  void confirmAction();
  void cancelAction();
  void dismiss();

  // The card centred, its height following its content.
  void layoutSubviews() override;

  // Whether the type has a cancel button.
  static bool hasCancelButton(KVLoginDialogType type);

 private:
  void setupWithType(KVLoginDialogType type, Block confirmBlock, Block cancelBlock);
  void show();
  std::shared_ptr<KVLoginCustomDialogView> self();
  // Runs `work` on the main queue after the handler delay, holding the view until then.
  void afterHandlerDelay(std::function<void(KVLoginCustomDialogView&)> work);

  KVLoginDialogType currentType_ = 0;
  Block confirmBlock_;
  Block cancelBlock_;
  bool answered_ = false;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> messageLabel_;
  std::shared_ptr<platform::ui::Button> confirmButton_;
  std::shared_ptr<platform::ui::Button> cancelButton_;
};

}  // namespace orvane
