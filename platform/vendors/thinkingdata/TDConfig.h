#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::thinkingdata {

// How the service reports: normally (batched uploads) or in one of its debugging modes.
enum class TDMode { Normal = 0, Debug = 1, DebugOnly = 2 };

// The service library's own console output; None keeps it silent.
enum class TDLogLevel { None = 0, Error = 1, Warning = 2, Info = 3, Debug = 4 };

// What an instance of the service starts with.
struct TDConfig {
  TDConfig() = default;
  TDConfig(std::string appId, std::string serverUrl);

  std::string appId;
  std::string serverUrl;
  TDMode mode = TDMode::Normal;
  // The zone event times are written in, by name or abbreviation ("GMT+0800"); empty: the
  // device's zone.
  std::string defaultTimeZone;

  // {"appId", "serverUrl", "mode" (number), "defaultTimeZone"}.
  Json toDictionary() const;
};

}  // namespace orvane::platform::vendors::thinkingdata
