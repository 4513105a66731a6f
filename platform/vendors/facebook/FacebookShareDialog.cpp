#include "platform/vendors/facebook/FacebookShareDialog.h"

#include <utility>

#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;
using Outcome = FacebookSandbox::ShareScript::Outcome;

Json describeSharingContent(const FacebookSharingContent& content) {
  if (const auto* link = std::get_if<FacebookShareLinkContent>(&content)) {
    return Json{
        {"type", "link"},
        {"contentURL", link->contentURL ? Json(link->contentURL->absoluteString()) : Json()},
        {"quote", link->quote ? Json(*link->quote) : Json()}};
  }
  Json photos = Json::array();
  for (const auto& photo : std::get<FacebookSharePhotoContent>(content).photos) {
    Json described{{"userGenerated", photo.userGenerated}};
    if (photo.image) {
      described["image"] = photo.image->name;
      described["width"] = photo.image->size.width;
      described["height"] = photo.image->size.height;
    }
    photos.push_back(std::move(described));
  }
  return Json{{"type", "photo"}, {"photos", std::move(photos)}};
}

std::shared_ptr<FacebookShareDialog> FacebookShareDialog::dialogWithViewController(
    const std::shared_ptr<ui::ViewController>& viewController,
    std::optional<FacebookSharingContent> content,
    std::weak_ptr<FacebookSharingDelegate> delegate) {
  vendor().recorder().record("dialogWithViewController",
                             {{"viewController", viewController != nullptr},
                              {"content", content ? describeSharingContent(*content) : Json()}});
  std::shared_ptr<FacebookShareDialog> dialog(new FacebookShareDialog());
  dialog->content_ = std::move(content);
  dialog->delegate_ = std::move(delegate);
  return dialog;
}

bool FacebookShareDialog::canShow() const {
  if (!content_) return false;
  // The SDK refuses a photo content without photos, or with a photo that has no image.
  if (const auto* photos = std::get_if<FacebookSharePhotoContent>(&*content_)) {
    if (photos->photos.empty()) return false;
    for (const auto& photo : photos->photos) {
      if (!photo.image) return false;
    }
  }
  return vendor().service()->shareDialogCanShow;
}

bool FacebookShareDialog::show() {
  const bool can = canShow();
  vendor().recorder().record(
      "showShareDialog",
      {{"shown", can}, {"content", content_ ? describeSharingContent(*content_) : Json()}});
  if (!can) return false;
  FacebookSandbox::ShareScript script = vendor().service()->share;
  const auto delay = script.delay;
  // The dialog lives until the player ends it.
  detail::onMain(delay, [self = shared_from_this(), script = std::move(script)] {
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    switch (script.outcome) {
      case Outcome::Complete:
        delegate->sharerDidCompleteWithResults(*self, script.results);
        break;
      case Outcome::Fail:
        delegate->sharerDidFailWithError(*self, script.error);
        break;
      case Outcome::Cancel:
        delegate->sharerDidCancel(*self);
        break;
    }
  });
  return true;
}

}  // namespace orvane::platform::vendors::facebook
