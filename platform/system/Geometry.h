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
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  bool operator==(const Rect&) const = default;
};

// Distances inward from each edge of a rectangle.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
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
