#pragma once

#include <optional>
#include <string>

namespace orvane {

// The four users of the cumulative revenue tiers. IronSource and the MAX rewarded video share one
// running total ("TaichiTroasTotalUSD", "TaichiTroasLastTier") and the serial queue
// "com.qw.revenue.milestones"; the MAX interstitial ("Interstitial_RevenueUSD",
// "Interstitial_LastTier") and the MAX banner ("MAX_Banner_RevenueUSD", "MAX_Banner_LastTier")
// keep their own totals on "com.orvanesdk.interstitial.revenue" and
// "com.orvanesdk.banner.revenue".
enum class OVRevenueTierVariant { IronSource, MaxRewarded, MaxInterstitial, MaxBanner };

// The one revenue-tier engine (reportMultiLevelTaichiRevenue:adFormat:adSource: of every manager
// that has one). A report adds a paid impression's revenue to the variant's stored total on the
// variant's serial queue and fires, in rising order and once per install, every tier of
// OVRevenueTierTable the total has newly reached, to Firebase and Facebook:
// - IronSource and MAX rewarded: the total is stored at once; each tier sends Firebase <name>
//   {"value": total, "currency": "USD", "ad_format", "ad_source", "tier_index",
//   "tier_threshold"} and Facebook "FB_"<name> with the total as value to sum and the currency
//   parameter "USD", "ad_format", "ad_source", "tier_index", "tier_threshold".
// - MAX interstitial and banner (banner tier names): each tier sends Firebase and Facebook <name>
//   {"value": total, "threshold", "ad_format", "ad_source"}; the total and tier are stored after,
//   and the store synchronised.
// Absent format or source is sent as "". A delta of 0 or less (or not a number) is logged and
// ignored. The MAX banner takes over, once, the total and tier an earlier version kept under
// "Banner_RevenueUSD" and "Banner_LastTier" (the former also holds IronSource's last banner
// impression, which stays as it is). Safe from any thread; returns at once.
struct OVRevenueTiers {
  static void report(OVRevenueTierVariant variant, double delta,
                     const std::optional<std::string>& adFormat,
                     const std::optional<std::string>& adSource);

  // qw_resetRevenueMilestonesForDebug (and its _Interstitial and _Banner twins): on the variant's
  // queue, removes its total and last tier (the banner also the earlier version's tier) and logs.
  static void resetForDebug(OVRevenueTierVariant variant);

  static std::string queueLabel(OVRevenueTierVariant variant);
  static std::string totalKey(OVRevenueTierVariant variant);
  static std::string lastTierKey(OVRevenueTierVariant variant);
};

}  // namespace orvane
