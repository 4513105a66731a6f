#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::vendors::max {

// An ad format as MAX names it; the SDK reads only its label.
struct MAAdFormat {
  std::string label;

  static MAAdFormat rewarded() { return {"REWARDED"}; }
  static MAAdFormat interstitial() { return {"INTER"}; }
  static MAAdFormat banner() { return {"BANNER"}; }
  static MAAdFormat leader() { return {"LEADER"}; }
  static MAAdFormat appOpen() { return {"APPOPEN"}; }
};

// One loaded ad as its callbacks describe it.
struct MAAd {
  MAAdFormat format;
  std::string adUnitIdentifier;
  std::optional<std::string> networkName;
  double revenue = 0;  // USD of this impression; MAX reports it with the load already
  std::optional<std::string> placement;
  std::optional<std::string> creativeIdentifier;
};

// A load or display failure: MAX's code and message.
struct MAError {
  int64_t code = 0;
  std::optional<std::string> message;

  bool operator==(const MAError&) const = default;
};

// The reward a rewarded ad grants.
struct MAReward {
  std::string label;
  int64_t amount = 0;
};

}  // namespace orvane::platform::vendors::max
