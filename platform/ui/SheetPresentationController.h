#pragma once

#include <optional>
#include <vector>

#include "platform/system/Geometry.h"

namespace orvane::platform::ui {

// The heights a sheet rests at (UISheetPresentationControllerDetent).
enum class SheetDetent { Medium, Large };

// How a controller presented as a sheet shows (UISheetPresentationController): its detents,
// grabber and corner radius, recorded, and the frame they give the presented view.
class SheetPresentationController {
 public:
  // Large only, as the platform starts.
  const std::vector<SheetDetent>& detents() const { return detents_; }
  void setDetents(std::vector<SheetDetent> detents) { detents_ = std::move(detents); }
  bool prefersGrabberVisible() const { return prefersGrabberVisible_; }
  void setPrefersGrabberVisible(bool visible) { prefersGrabberVisible_ = visible; }
  // None: the system's radius.
  const std::optional<double>& preferredCornerRadius() const { return preferredCornerRadius_; }
  void setPreferredCornerRadius(std::optional<double> radius) { preferredCornerRadius_ = radius; }
  const std::optional<SheetDetent>& selectedDetentIdentifier() const { return selected_; }
  void setSelectedDetentIdentifier(std::optional<SheetDetent> detent) { selected_ = detent; }

  // The selected detent, else the smallest of the detents (large without any).
  SheetDetent currentDetent() const;
  // The presented view's frame in a container of `bounds` whose safe area starts `safeTop`
  // points down: at large, from 10 points below the safe top to the bottom; at medium, the lower
  // half.
  Rect frameInContainer(const Rect& bounds, double safeTop) const;

 private:
  std::vector<SheetDetent> detents_{SheetDetent::Large};
  bool prefersGrabberVisible_ = false;
  std::optional<double> preferredCornerRadius_;
  std::optional<SheetDetent> selected_;
};

}  // namespace orvane::platform::ui
