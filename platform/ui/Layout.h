#pragma once

#include <optional>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

class View;

// What an edge is pinned to: the superview's bounds or the part of them inside its safe area.
enum class PinAnchor { Superview, SafeArea };

// An edge `inset` points inside the anchor's edge (a negative inset reaches outside).
struct Pin {
  double inset = 0;
  PinAnchor anchor = PinAnchor::Superview;
};

// The layout helper: a view's edges pinned to its superview or the superview's safe area with
// constants, its centre offset from the superview's centre, its width and height fixed. The
// superview's layout pass resolves them into the view's frame (no constraint solver):
// horizontally, two pinned edges give the width; one edge and a width, or a centre and a width,
// give the position; what is left open keeps the view's current value, its size being what
// sizeThatFits answers (a label's text). Vertically the same, the fitted height asked for the
// width just found. Leading is left, trailing is right.
struct LayoutPins {
  std::optional<Pin> top{};
  std::optional<Pin> leading{};
  std::optional<Pin> bottom{};
  std::optional<Pin> trailing{};
  std::optional<double> centerX{};  // offset from the superview's centre
  std::optional<double> centerY{};
  std::optional<double> width{};
  std::optional<double> height{};

  // The frame these pins give `view` inside `superview`.
  Rect frameIn(const View& superview, const View& view) const;
};

}  // namespace orvane::platform::ui
