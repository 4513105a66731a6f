#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/UUID.h"
#include "platform/system/Geometry.h"

namespace orvane::platform {

// The numbers are the platform's own, so they can be logged and compared as the SDK does.
enum class UserInterfaceIdiom : int { Unspecified = -1, Phone = 0, Pad = 1 };

enum class DeviceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

enum class BatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

enum class TrackingAuthorizationStatus : int {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3,
};

// What a phone is: the facts Linux cannot tell (model, system, screen, safe area, battery,
// identifiers, tracking permission). The default is an iPhone 14 on iOS 17.5 that has not yet been
// asked for tracking permission; shortPhone() and pad() are the other shapes layout code meets.
//
// Identifiers left unset are this installation's own: random UUIDs made on first use and kept in
// the data folder, so they survive a restart and are renewed by a reinstall.
struct DeviceProfile {
  std::string modelIdentifier = "iPhone14,7";  // the kernel's machine name on the phone
  std::string systemName = "iOS";
  std::string systemVersion = "17.5";
  std::string name = "iPhone";  // the user-visible name; "iPhone" without the entitlement
  UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::Phone;
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  bool multitaskingSupported = true;
  // Whether the hardware plays Core Haptics patterns.
  bool supportsHaptics = true;

  // The main screen in portrait, in points.
  double screenWidth = 390;
  double screenHeight = 844;
  double screenScale = 3;
  double screenNativeScale = 3;
  double screenBrightness = 0.5;
  // What the interface keeps clear of (status bar, sensor housing, home indicator), in points,
  // held upright and held sideways.
  EdgeInsets safeAreaInsetsPortrait{47, 0, 34, 0};
  EdgeInsets safeAreaInsetsLandscape{0, 47, 21, 47};

  float batteryLevel = 0.8f;  // 0-1, or -1 when the phone cannot tell
  BatteryState batteryState = BatteryState::Unplugged;

  std::optional<UUID> advertisingIdentifier;  // none: this installation's
  std::optional<UUID> vendorIdentifier;       // none: this installation's
  // identifierForVendor is nil for a while after a restart of the phone, before the first unlock.
  bool vendorIdentifierAvailable = true;

  TrackingAuthorizationStatus trackingStatus = TrackingAuthorizationStatus::NotDetermined;
  // The legacy isAdvertisingTrackingEnabled; none: follows the tracking status, as it does since
  // iOS 14.
  std::optional<bool> advertisingTrackingEnabled;

  // The default: an iPhone 14 (390 x 844 points).
  static DeviceProfile phone();
  // A phone shorter than 667 points: an iPhone SE of the first generation (320 x 568) on iOS 15.8.
  static DeviceProfile shortPhone();
  // An iPad of the tenth generation (820 x 1180 points) on iPadOS 17.5.
  static DeviceProfile pad();

  // The identifiers the phone shows (before the tracking permission is applied).
  UUID resolvedAdvertisingIdentifier() const;
  std::optional<UUID> resolvedVendorIdentifier() const;

  // The members are the field names; enumerations are written by name ("phone", "portrait",
  // "charging", "authorized") and read by name or number; safe-area insets are objects with
  // "top", "left", "bottom" and "right". "profile" ("phone", "shortPhone", "pad") names the
  // profile the other members change; it is read, not written. Leniently: a member that is
  // missing, of the wrong type or out of range keeps that profile's value. "vendorIdentifier": null
  // says the vendor identifier is missing. Reads the application bundle's sandbox.json member
  // "device".
  static DeviceProfile fromJson(const Json& json);
  Json toJson() const;

  bool operator==(const DeviceProfile&) const = default;
};

}  // namespace orvane::platform
