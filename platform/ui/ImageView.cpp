#include "platform/ui/ImageView.h"

#include <utility>

namespace orvane::platform::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(std::optional<Image> image)
    : View(Rect{{0, 0}, image ? image->size : Size{}}), image_(std::move(image)) {
  setUserInteractionEnabled(false);
}

void ImageView::setImage(std::optional<Image> image) { image_ = std::move(image); }

Size ImageView::sizeThatFits(const Size& /*size*/) const { return image_ ? image_->size : Size{}; }

}  // namespace orvane::platform::ui
