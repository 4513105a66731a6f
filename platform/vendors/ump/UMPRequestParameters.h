#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::ump {

// Where the consent service pretends the device is, for testing its forms.
enum class UMPDebugGeography : int { Disabled = 0, EEA = 1, NotEEA = 2 };

struct UMPDebugSettings {
  UMPDebugGeography geography = UMPDebugGeography::Disabled;
  std::vector<std::string> testDeviceIdentifiers;

  Json toDictionary() const;
};

// What a consent information update is asked with.
struct UMPRequestParameters {
  std::optional<UMPDebugSettings> debugSettings;
  bool tagForUnderAgeOfConsent = false;

  // {"tagForUnderAgeOfConsent": …, "debugSettings": {"geography": …, "testDeviceIdentifiers":
  // […]}}, the debug settings only when set.
  Json toDictionary() const;
};

}  // namespace orvane::platform::vendors::ump
