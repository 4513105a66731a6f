#include "platform/system/Screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/system/Device.h"

namespace orvane::platform {
namespace {

bool isLandscape(DeviceOrientation orientation) {
  return orientation == DeviceOrientation::LandscapeLeft ||
         orientation == DeviceOrientation::LandscapeRight;
}

}  // namespace

Screen& Screen::mainScreen() { return ref(); }

Rect Screen::bounds() const {
  DeviceProfile profile = Device::Sandbox::profile();
  Size portrait{profile.screenWidth, profile.screenHeight};
  if (isLandscape(profile.orientation)) return {{}, {portrait.height, portrait.width}};
  return {{}, portrait};
}

Rect Screen::nativeBounds() const {
  DeviceProfile profile = Device::Sandbox::profile();
  return {{},
          {profile.screenWidth * profile.screenNativeScale,
           profile.screenHeight * profile.screenNativeScale}};
}

EdgeInsets Screen::safeAreaInsets() const {
  DeviceProfile profile = Device::Sandbox::profile();
  if (isLandscape(profile.orientation)) return profile.safeAreaInsetsLandscape;
  EdgeInsets insets = profile.safeAreaInsetsPortrait;
  if (profile.orientation == DeviceOrientation::PortraitUpsideDown) {
    std::swap(insets.top, insets.bottom);
  }
  return insets;
}

double Screen::scale() const { return Device::Sandbox::profile().screenScale; }

double Screen::nativeScale() const { return Device::Sandbox::profile().screenNativeScale; }

double Screen::brightness() const { return Device::Sandbox::profile().screenBrightness; }

void Screen::setBrightness(double brightness) {
  if (std::isnan(brightness)) return;
  brightness = std::clamp(brightness, 0.0, 1.0);
  Device::Sandbox::update([brightness](DeviceProfile& p) { p.screenBrightness = brightness; });
}

ViewMetrics Screen::viewMetrics() const { return {bounds(), scale()}; }

}  // namespace orvane::platform
