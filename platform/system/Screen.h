#pragma once

#include "platform/base/SharedInstance.h"
#include "platform/system/Geometry.h"

namespace orvane::platform {

// The phone's main screen (UIScreen), from the current device profile. Safe to call from any
// thread.
class Screen : public SharedInstance<Screen> {
 public:
  static Screen& mainScreen();

  // In points, following the interface: wider than tall while the phone is held in landscape.
  Rect bounds() const;
  // In pixels, always portrait, as the panel is built.
  Rect nativeBounds() const;
  // What the interface keeps clear of, following the interface like bounds(): the profile's
  // landscape insets while held sideways, its portrait insets otherwise (upside down, top and
  // bottom change places).
  EdgeInsets safeAreaInsets() const;
  double scale() const;
  double nativeScale() const;

  // 0-1. Setting it changes the phone's brightness, as on the phone; values outside 0-1 are
  // clamped and a non-number is ignored.
  double brightness() const;
  void setBrightness(double brightness);

  // A view that fills this screen: its bounds and the screen's scale.
  ViewMetrics viewMetrics() const;
};

}  // namespace orvane::platform
