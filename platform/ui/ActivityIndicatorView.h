#pragma once

#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// The numbers are the platform's (UIActivityIndicatorViewStyle).
enum class ActivityIndicatorViewStyle : int {
  WhiteLarge = 0,
  White = 1,
  Gray = 2,
  Medium = 100,
  Large = 101,
};

// A spinner (UIActivityIndicatorView), 37 points square in the large styles and 20 otherwise;
// hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(
      ActivityIndicatorViewStyle style =
          ActivityIndicatorViewStyle::Medium);  // initWithActivityIndicatorStyle:

  std::string className() const override { return "UIActivityIndicatorView"; }
  ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  const std::optional<Color>& color() const { return color_; }
  void setColor(std::optional<Color> color) { color_ = color; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  Size sizeThatFits(const Size& size) const override;

 private:
  ActivityIndicatorViewStyle style_;
  std::optional<Color> color_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace orvane::platform::ui
