#include "platform/ui/ActivityIndicatorView.h"

namespace orvane::platform::ui {

namespace {

bool isLarge(ActivityIndicatorViewStyle style) {
  return style == ActivityIndicatorViewStyle::WhiteLarge ||
         style == ActivityIndicatorViewStyle::Large;
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect{{0, 0}, isLarge(style) ? Size{37, 37} : Size{20, 20}}), style_(style) {
  View::setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (!animating_) setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(const Size& /*size*/) const {
  return isLarge(style_) ? Size{37, 37} : Size{20, 20};
}

}  // namespace orvane::platform::ui
