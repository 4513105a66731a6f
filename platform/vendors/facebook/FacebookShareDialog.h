#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/URL.h"
#include "platform/ui/ImageView.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::facebook {

// A link to share (FBSDKShareLinkContent).
struct FacebookShareLinkContent {
  std::optional<URL> contentURL;
  std::optional<std::string> quote;
};

// One photo (FBSDKSharePhoto) and the photos to share (FBSDKSharePhotoContent).
struct FacebookSharePhoto {
  std::optional<ui::Image> image;
  bool userGenerated = false;
};
struct FacebookSharePhotoContent {
  std::vector<FacebookSharePhoto> photos;
};

using FacebookSharingContent = std::variant<FacebookShareLinkContent, FacebookSharePhotoContent>;

// A content in the form the sandbox records it.
Json describeSharingContent(const FacebookSharingContent& content);

class FacebookShareDialog;

// How a share ended (FBSDKSharingDelegate); called on the main queue.
class FacebookSharingDelegate {
 public:
  virtual ~FacebookSharingDelegate() = default;
  virtual void sharerDidCompleteWithResults(FacebookShareDialog& sharer, const Json& results) = 0;
  virtual void sharerDidFailWithError(FacebookShareDialog& sharer, const Error& error) = 0;
  virtual void sharerDidCancel(FacebookShareDialog& sharer) = 0;
};

// The share dialog (FBSDKShareDialog). Whether it can show and how the player ends it are set by
// FacebookSandbox. The dialog keeps itself alive while it shows; the delegate is not owned.
// Main thread.
class FacebookShareDialog : public std::enable_shared_from_this<FacebookShareDialog> {
 public:
  // dialogWithViewController:withContent:delegate:
  static std::shared_ptr<FacebookShareDialog> dialogWithViewController(
      const std::shared_ptr<ui::ViewController>& viewController,
      std::optional<FacebookSharingContent> content,
      std::weak_ptr<FacebookSharingDelegate> delegate);

  const std::optional<FacebookSharingContent>& shareContent() const { return content_; }

  // False without content, for photos that are missing or have no image, or when the sandbox
  // says the dialog cannot show.
  bool canShow() const;
  // Shows the dialog when it can; false otherwise.
  bool show();

 private:
  FacebookShareDialog() = default;

  std::optional<FacebookSharingContent> content_;
  std::weak_ptr<FacebookSharingDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::facebook
