#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane::platform::vendors::levelplay {

// What LevelPlay tells about one loaded or shown ad. Any field may be missing.
struct LPMAdInfo {
  std::optional<std::string> adUnitId;
  std::optional<std::string> adUnitName;
  std::optional<std::string> adFormat;
  std::optional<std::string> adNetwork;
  std::optional<std::string> instanceId;
  std::optional<std::string> instanceName;
  std::optional<double> revenue;  // of the impression, in USD
  std::optional<std::string> precision;
  std::optional<std::string> auctionId;
  std::optional<std::string> placementName;

  Json toDictionary() const;
};

// The reward of a rewarded placement.
struct LPMReward {
  std::string name = "Reward";
  int64_t amount = 1;
};

// LevelPlay's errors: domain "LevelPlay", the code and its description.
inline constexpr char kLPMErrorDomain[] = "LevelPlay";
inline constexpr int64_t kLPMErrorNoFill = 509;
inline constexpr int64_t kLPMErrorShowNotReady = 1023;
inline constexpr int64_t kLPMErrorShowNoViewController = 1024;
Error LPMError(int64_t code, const std::string& description);

}  // namespace orvane::platform::vendors::levelplay
