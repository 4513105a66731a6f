#include "platform/ui/SheetPresentationController.h"

#include <algorithm>

namespace orvane::platform::ui {

SheetDetent SheetPresentationController::currentDetent() const {
  if (selected_) return *selected_;
  if (detents_.empty()) return SheetDetent::Large;
  return *std::min_element(detents_.begin(), detents_.end());
}

Rect SheetPresentationController::frameInContainer(const Rect& bounds, double safeTop) const {
  double height = bounds.height() / 2;
  if (currentDetent() == SheetDetent::Large) height = std::max(0.0, bounds.height() - safeTop - 10);
  return {{bounds.minX(), bounds.maxY() - height}, {bounds.width(), height}};
}

}  // namespace orvane::platform::ui
