#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::adjust {

class AdjustDelegate;

enum class AdjustEnvironment { Sandbox, Production };

// "sandbox" or "production".
std::string_view adjustEnvironmentName(AdjustEnvironment environment);

// The service library's own log, on its scale: verbose 1 to suppress 7.
enum class AdjustLogLevel {
  Verbose = 1,
  Debug = 2,
  Info = 3,
  Warn = 4,
  Error = 5,
  Assert = 6,
  Suppress = 7,
};

// What the Adjust service starts with.
struct AdjustConfig {
  AdjustConfig() = default;
  AdjustConfig(std::string appToken, AdjustEnvironment environment);

  std::string appToken;
  AdjustEnvironment environment = AdjustEnvironment::Sandbox;
  AdjustLogLevel logLevel = AdjustLogLevel::Info;
  // How long the service waits for the tracking-permission answer before its first session.
  uint32_t attConsentWaitingInterval = 0;  // seconds
  // Told of attribution changes and tracking outcomes; never owned.
  std::weak_ptr<AdjustDelegate> delegate;

  // {"appToken", "environment" (text), "logLevel" (number), "attConsentWaitingInterval",
  //  "hasDelegate"}.
  Json toDictionary() const;
};

}  // namespace orvane::platform::vendors::adjust
