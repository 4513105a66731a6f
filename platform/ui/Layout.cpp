#include "platform/ui/Layout.h"

#include <algorithm>
#include <limits>

#include "platform/ui/View.h"

namespace orvane::platform::ui {

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

Rect area(const View& superview, PinAnchor anchor) {
  return anchor == PinAnchor::SafeArea ? superview.safeAreaFrame() : superview.bounds();
}

// One axis: where the view starts and how long it is.
struct Span {
  double start;
  double length;
};

Span resolve(std::optional<double> low, std::optional<double> high, std::optional<double> center,
             std::optional<double> length, double middle, double currentStart,
             double fittedLength) {
  double size = fittedLength;
  if (length) {
    size = *length;
  } else if (low && high) {
    size = std::max(0.0, *high - *low);
  }
  if (low) return {*low, size};
  if (high) return {*high - size, size};
  if (center) return {middle + *center - size / 2, size};
  return {currentStart, size};
}

}  // namespace

Rect LayoutPins::frameIn(const View& superview, const View& view) const {
  const Rect bounds = superview.bounds();
  const Rect current = view.frame();

  std::optional<double> left, right, upper, lower;
  if (leading) left = area(superview, leading->anchor).minX() + leading->inset;
  if (trailing) right = area(superview, trailing->anchor).maxX() - trailing->inset;
  if (top) upper = area(superview, top->anchor).minY() + top->inset;
  if (bottom) lower = area(superview, bottom->anchor).maxY() - bottom->inset;

  const double fittedWidth = view.sizeThatFits({kUnlimited, kUnlimited}).width;
  const Span x = resolve(left, right, centerX, width, bounds.midX(), current.minX(), fittedWidth);
  const double fittedHeight = view.sizeThatFits({x.length, kUnlimited}).height;
  const Span y =
      resolve(upper, lower, centerY, height, bounds.midY(), current.minY(), fittedHeight);
  return {{x.start, y.start}, {x.length, y.length}};
}

}  // namespace orvane::platform::ui
