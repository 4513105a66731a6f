#pragma once

#include <string>
#include <vector>

namespace orvane {

// One cumulative revenue tier: its index (0 to 9), its threshold in US dollars and its event.
struct OVRevenueTier {
  int index = 0;
  double threshold = 0.0;
  std::string eventName;
};

// The ten cumulative revenue tiers, 0.01 to 0.10 USD, and the rule that says which tier a total
// has reached. A running total of doubles can stay a hair below a threshold it has reached in
// decimal terms, so a total reaches a threshold when total + Tolerance >= threshold.
struct OVRevenueTierTable {
  static constexpr int TierCount = 10;
  static constexpr double Tolerance = 1e-9;

  // "Total_Ads_Revenue_001" ... "Total_Ads_Revenue_010".
  static const std::vector<OVRevenueTier>& tiers();
  // The banner names of the same thresholds: "Total_Ads_Revenue_Banner_001" ... "_010".
  static const std::vector<OVRevenueTier>& bannerTiers();

  // The highest index whose threshold the total has reached; -1 below the first.
  static int currentTier(double total);
};

}  // namespace orvane
