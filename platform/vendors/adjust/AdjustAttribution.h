#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::adjust {

// Where the service says the install came from. Any field may be missing.
struct AdjustAttribution {
  std::optional<std::string> network;
  std::optional<std::string> campaign;
  std::optional<std::string> adgroup;
  std::optional<std::string> creative;

  // The fields that are present, as texts.
  Json toDictionary() const;
  // Compact JSON of toDictionary().
  std::string description() const;

  bool operator==(const AdjustAttribution&) const = default;
};

}  // namespace orvane::platform::vendors::adjust
