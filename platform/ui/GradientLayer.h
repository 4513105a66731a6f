#pragma once

#include <memory>
#include <vector>

#include "platform/system/Geometry.h"
#include "platform/ui/Appearance.h"

namespace orvane::platform::ui {

// A gradient a view draws behind its subviews (CAGradientLayer), recorded: its frame in the
// view's coordinates, its colours from start to end, their locations (none: evenly spread) and
// the start and end points in the unit square (top to bottom by default). Main thread only.
class GradientLayer {
 public:
  static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
  const Point& startPoint() const { return startPoint_; }
  void setStartPoint(const Point& point) { startPoint_ = point; }
  const Point& endPoint() const { return endPoint_; }
  void setEndPoint(const Point& point) { endPoint_ = point; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }

 private:
  Rect frame_;
  std::vector<Color> colors_;
  std::vector<double> locations_;
  Point startPoint_{0.5, 0};
  Point endPoint_{0.5, 1};
  double cornerRadius_ = 0;
};

}  // namespace orvane::platform::ui
