/*
 * Builds two lists of ten tiers, each once on first use, and finds the highest tier a total has
 * reached. The lists differ only in event names, so the lookup reads the plain list's thresholds
 * for banner totals too.
 */
#include "sdk/ads/format/OVRevenueTierTable.h"

#include "platform/base/format.h"

namespace orvane {

namespace {

std::vector<OVRevenueTier> makeTiers(const char* namePattern) {
  std::vector<OVRevenueTier> tiers;
  for (int i = 0; i < OVRevenueTierTable::TierCount; ++i) {
    // (i + 1) / 100 is the double nearest each decimal threshold.
    tiers.push_back({i, (i + 1) / 100.0, format(namePattern, static_cast<long>(i + 1))});
  }
  return tiers;
}

}  // namespace

const std::vector<OVRevenueTier>& OVRevenueTierTable::tiers() {
  static const std::vector<OVRevenueTier> table = makeTiers("Total_Ads_Revenue_%03ld");
  return table;
}

const std::vector<OVRevenueTier>& OVRevenueTierTable::bannerTiers() {
  static const std::vector<OVRevenueTier> table = makeTiers("Total_Ads_Revenue_Banner_%03ld");
  return table;
}

int OVRevenueTierTable::currentTier(double total) {
  const auto& table = tiers();
  // Scanning down makes the first hit the highest tier: 0.035 fails 0.10 to 0.04 and returns index
  // 2 at 0.03.
  for (int i = TierCount - 1; i >= 0; --i) {
    if (total + Tolerance >= table[i].threshold) return i;
  }
  return -1;
}

}  // namespace orvane
