#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/adjust/AdjustAdRevenue.h"

namespace orvane {

// One paid impression as the revenue reports see it. Absent texts are sent as "".
struct OVImpressionRevenueFields {
  std::string adPlatform;  // "ironSource", "MAX"
  std::optional<std::string> adUnit;
  std::optional<std::string> adFormat;
  std::optional<std::string> adSource;  // the demand network
  std::optional<std::string> adUnitName;
  std::optional<std::string> adUnitSource;  // "primary", "secondary", "unknown"
  double value = 0.0;                       // USD
};

// What the facade's show event of one impression carries.
struct OVAdShowEventFields {
  std::string scene;
  std::optional<std::string> adUnitId;
  std::optional<std::string> network;
  std::optional<double> revenue;
  std::optional<std::string> auctionId;
};

// An Adjust ad-revenue report at display.
struct OVAdjustAdRevenueFields {
  std::string source;  // OVAdRevenueReport::IronSourceAdjustSource or MaxAdjustSource
  double revenue = 0.0;
  std::optional<std::string> network;
  std::optional<std::string> unit;
  std::optional<std::string> placement;
  // In order; an absent value is not added.
  std::vector<std::pair<std::string, std::optional<std::string>>> partnerParameters;
};

// The revenue reports every format manager shares: the impression-revenue parameters for
// Firebase and Facebook, the facade's show event and the Adjust ad revenue.
struct OVAdRevenueReport {
  static constexpr const char* ImpressionEvent = "ad_impression";
  static constexpr const char* ImpressionRevenueEvent = "Ad_Impression_Revenue";
  static constexpr const char* IronSourceAdjustSource = "ironsource_sdk";
  static constexpr const char* MaxAdjustSource = "applovin_max_sdk";

  // The last impression of each IronSource format (a double, overwritten by every impression).
  static constexpr const char* RewardedRevenueKey = "RV_RevenueUSD";
  static constexpr const char* InterstitialRevenueKey = "Inter_RevenueUSD";
  static constexpr const char* BannerRevenueKey = "Banner_RevenueUSD";

  // {"ad_platform", "ad_unit" (unless left out), "ad_format", "ad_source", "ad_unit_name",
  // "ad_unit_source", "value", "currency": "USD"}.
  static Json impressionParameters(const OVImpressionRevenueFields& fields, bool withAdUnit = true);
  // "ad_impression" then "Ad_Impression_Revenue" to Firebase with one dictionary, then the same
  // two to Facebook App Events with the other.
  static void sendImpressionRevenue(const Json& firebaseParameters, const Json& facebookParameters);

  // The facade's show event of an ad format: lower-cased, containing "rewarded" gives
  // "ad_reward_show", "interstitial" "ad_inter_show", "banner" "ad_banner_show"; other formats
  // none.
  static std::optional<std::string> showEventName(const std::string& adFormat);
  // {"ad_scene"} with "ad_unit_id", "ad_network" and "auction_id" when not empty and
  // "ad_revenue" when above 0.
  static Json showEventParameters(const OVAdShowEventFields& fields);

  // The Adjust record: none when the revenue is not above 0.
  static std::optional<platform::vendors::adjust::AdjustAdRevenue> adjustAdRevenue(
      const OVAdjustAdRevenueFields& fields);
  // Builds and sends it with Adjust's trackAdRevenue:; false when nothing was sent.
  static bool trackAdjustAdRevenue(const OVAdjustAdRevenueFields& fields);

  // The stored double under `key` (0 when none).
  static double storedRevenue(const std::string& key);
};

}  // namespace orvane
