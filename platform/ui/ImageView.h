#pragma once

#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// An image as far as layout goes (UIImage): its name and size in points.
struct Image {
  std::string name;
  Size size;
  double scale = 1;
  bool operator==(const Image&) const = default;
};

// Shows an image (UIImageView); its fitting size is the image's. Takes no touches unless told.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(std::optional<Image> image);  // initWithImage: (sized to the image)

  std::string className() const override { return "UIImageView"; }
  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);
  Size sizeThatFits(const Size& size) const override;

 private:
  std::optional<Image> image_;
};

}  // namespace orvane::platform::ui
