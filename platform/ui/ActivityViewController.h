#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

// The system share sheet (UIActivityViewController) with the items to share (texts, or file URLs
// as "file://" strings). On a pad it is a popover and must be anchored (its
// popoverPresentationController's source view) before it is presented; on a phone it is a sheet.
// Its view offers one button per activity ("Copy", "Save to Files") and "Cancel"; choosing one
// dismisses the sheet and then calls the completion with the activity's type (none and not
// completed for Cancel). Main thread only.
class ActivityViewController : public ViewController {
 public:
  // activityType, completed, returnedItems, activityError
  using Completion =
      std::function<void(const std::optional<std::string>& activityType, bool completed,
                         const Json& returnedItems, const std::optional<Error>& error)>;

  static constexpr const char* kActivityTypeCopyToPasteboard =
      "com.apple.UIKit.activity.CopyToPasteboard";
  static constexpr const char* kActivityTypeSaveToFiles =
      "com.apple.DocumentManagerUICore.SaveToFiles";

  // initWithActivityItems:applicationActivities: (application activities are not modelled).
  explicit ActivityViewController(std::vector<Json> activityItems);

  std::string className() const override { return "UIActivityViewController"; }

  const std::vector<Json>& activityItems() const { return activityItems_; }
  void setCompletionWithItemsHandler(Completion completion) {
    completion_ = std::move(completion);
  }  // completionWithItemsHandler

  // The player's choice: false when the sheet is not presented.
  bool performActivity(const std::string& activityType);
  bool cancel();

 protected:
  void loadView() override;

 private:
  bool finish(std::optional<std::string> activityType, bool completed);

  std::vector<Json> activityItems_;
  Completion completion_;
};

}  // namespace orvane::platform::ui
