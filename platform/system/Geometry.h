#pragma once

namespace orvane::platform {

// Points unless a name says pixels.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  double width() const { return size.width; }
  double height() const { return size.height; }
  bool operator==(const Rect&) const = default;
};

// What a view tells of its size: its bounds and the scale of its backing store, which is the
// screen's scale unless the view says otherwise.
struct ViewMetrics {
  Rect bounds;
  double contentScaleFactor = 1;

  // The bounds in pixels.
  Size pixelSize() const {
    return {bounds.size.width * contentScaleFactor, bounds.size.height * contentScaleFactor};
  }
  bool operator==(const ViewMetrics&) const = default;
};

}  // namespace orvane::platform
