#include "platform/ui/PopoverPresentationController.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

bool PopoverPresentationController::anchor(Rect& inWindow) const {
  auto source = sourceView();
  if (!source) return false;
  inWindow = source->convertRectToView(hasSourceRect_ ? sourceRect_ : source->bounds(), nullptr);
  return true;
}

Rect PopoverPresentationController::frameInWindow(const Rect& bounds) const {
  Rect source;
  if (!anchor(source)) return bounds;
  const double width = std::min(kContentSize.width, bounds.width() - 2 * kMargin);
  const double height = std::min(kContentSize.height, bounds.height() - 2 * kMargin);
  double x = source.midX() - width / 2;
  double y = source.maxY() + kMargin;
  if (y + height > bounds.maxY() - kMargin) y = source.minY() - kMargin - height;
  x = std::clamp(x, bounds.minX() + kMargin,
                 std::max(bounds.minX() + kMargin, bounds.maxX() - kMargin - width));
  y = std::clamp(y, bounds.minY() + kMargin,
                 std::max(bounds.minY() + kMargin, bounds.maxY() - kMargin - height));
  return {{x, y}, {width, height}};
}

}  // namespace orvane::platform::ui
