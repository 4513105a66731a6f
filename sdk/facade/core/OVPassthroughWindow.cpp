/*
 * Confines a window's touches to one view.
 */
#include "sdk/facade/core/OVPassthroughWindow.h"

namespace orvane {

std::shared_ptr<platform::ui::View> OVPassthroughWindow::hitTest(const platform::Point& point) {
  if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled()) return nullptr;
  auto target = hitTestView();
  if (!target) return nullptr;
  // pointInside and hitTest below expect the view's own coordinates, not the window's.
  const platform::Point local = convertPointToView(point, target.get());
  if (!target->pointInside(local)) return nullptr;
  auto hit = target->hitTest(local);
  return hit ? hit : target;
}

}  // namespace orvane
