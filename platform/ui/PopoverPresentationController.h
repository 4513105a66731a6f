#pragma once

#include <memory>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

class View;

// The platform's UIPopoverArrowDirection bits.
namespace popoverArrow {
inline constexpr unsigned kUp = 1 << 0;
inline constexpr unsigned kDown = 1 << 1;
inline constexpr unsigned kLeft = 1 << 2;
inline constexpr unsigned kRight = 1 << 3;
inline constexpr unsigned kAny = kUp | kDown | kLeft | kRight;
}  // namespace popoverArrow

// Where a controller presented as a popover points (UIPopoverPresentationController). On a pad a
// popover must be anchored to a source view before it is presented; on a phone it shows over the
// full screen. The popover's frame lies below its source rectangle (above it when there is no
// room), centred on it and kept inside the window. Main thread only.
class PopoverPresentationController {
 public:
  static constexpr Size kContentSize{320, 400};
  static constexpr double kMargin = 8;

  std::shared_ptr<View> sourceView() const { return sourceView_.lock(); }
  void setSourceView(const std::shared_ptr<View>& view) { sourceView_ = view; }
  // In the source view's coordinates; none: its bounds.
  const Rect& sourceRect() const { return sourceRect_; }
  void setSourceRect(const Rect& rect) {
    sourceRect_ = rect;
    hasSourceRect_ = true;
  }
  unsigned permittedArrowDirections() const { return arrows_; }
  void setPermittedArrowDirections(unsigned directions) { arrows_ = directions; }

  // The source rectangle in window coordinates (none without a source view).
  bool anchor(Rect& inWindow) const;
  // The presented view's frame within a window of `bounds`.
  Rect frameInWindow(const Rect& bounds) const;

 private:
  std::weak_ptr<View> sourceView_;
  Rect sourceRect_;
  bool hasSourceRect_ = false;
  unsigned arrows_ = popoverArrow::kAny;
};

}  // namespace orvane::platform::ui
