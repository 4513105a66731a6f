/*
 * Turns the fields of a paid impression into the parameters and records that Firebase, Facebook
 * and Adjust receive, and hands them over. For the impression events, building and sending are
 * separate steps: the caller passes finished dictionaries to sendImpressionRevenue. For Adjust,
 * trackAdjustAdRevenue builds the record itself and sends it if there is one. Nothing is kept
 * between calls; storedRevenue just reads the user defaults.
 */
#include "sdk/ads/format/OVAdRevenueReport.h"

#include <cmath>

#include "platform/base/AsciiText.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/facebook/FacebookAppEvents.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"

namespace orvane {

namespace {

using platform::vendors::adjust::Adjust;
using platform::vendors::adjust::AdjustAdRevenue;
using platform::vendors::facebook::FacebookAppEvents;
using platform::vendors::firebase::FirebaseAnalytics;

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// An empty string counts as absent here, whereas text() turns an absent value into an empty string
// so that its key stays in the dictionary.
bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

Json OVAdRevenueReport::impressionParameters(const OVImpressionRevenueFields& f, bool withAdUnit) {
  Json parameters{{"ad_platform", f.adPlatform}};
  if (withAdUnit) parameters["ad_unit"] = text(f.adUnit);
  parameters["ad_format"] = text(f.adFormat);
  parameters["ad_source"] = text(f.adSource);
  parameters["ad_unit_name"] = text(f.adUnitName);
  parameters["ad_unit_source"] = text(f.adUnitSource);
  parameters["value"] = f.value;
  parameters["currency"] = "USD";
  return parameters;
}

void OVAdRevenueReport::sendImpressionRevenue(const Json& firebaseParameters,
                                              const Json& facebookParameters) {
  FirebaseAnalytics::logEventWithName(ImpressionEvent, firebaseParameters);
  FirebaseAnalytics::logEventWithName(ImpressionRevenueEvent, firebaseParameters);
  FacebookAppEvents::shared().logEvent(ImpressionEvent, facebookParameters);
  FacebookAppEvents::shared().logEvent(ImpressionRevenueEvent, facebookParameters);
}

std::optional<std::string> OVAdRevenueReport::showEventName(const std::string& adFormat) {
  const std::string lower = asciiLowercased(adFormat);
  // The order of the tests matters for a format holding two of the words: "rewarded_interstitial"
  // gives "ad_reward_show".
  if (lower.find("rewarded") != std::string::npos) return "ad_reward_show";
  if (lower.find("interstitial") != std::string::npos) return "ad_inter_show";
  if (lower.find("banner") != std::string::npos) return "ad_banner_show";
  return std::nullopt;
}

Json OVAdRevenueReport::showEventParameters(const OVAdShowEventFields& f) {
  Json parameters{{"ad_scene", f.scene}};
  if (present(f.adUnitId)) parameters["ad_unit_id"] = *f.adUnitId;
  if (present(f.network)) parameters["ad_network"] = *f.network;
  // NaN fails this comparison too, so the key is then left out.
  if (f.revenue && *f.revenue > 0.0) parameters["ad_revenue"] = *f.revenue;
  if (present(f.auctionId)) parameters["auction_id"] = *f.auctionId;
  return parameters;
}

std::optional<AdjustAdRevenue> OVAdRevenueReport::adjustAdRevenue(
    const OVAdjustAdRevenueFields& f) {
  // The negated comparison also refuses NaN, for which > is false; isfinite then stops positive
  // infinity.
  if (!(f.revenue > 0.0) || !std::isfinite(f.revenue)) return std::nullopt;
  AdjustAdRevenue adRevenue(f.source);
  adRevenue.setRevenue(f.revenue, "USD");
  // Being set is enough here: an empty string is passed on, unlike in showEventParameters.
  if (f.network) adRevenue.setAdRevenueNetwork(*f.network);
  if (f.unit) adRevenue.setAdRevenueUnit(*f.unit);
  if (f.placement) adRevenue.setAdRevenuePlacement(*f.placement);
  for (const auto& [key, value] : f.partnerParameters) {
    if (value) adRevenue.addPartnerParameter(key, *value);
  }
  return adRevenue;
}

// True means the record was handed to Adjust, not that it was delivered.
bool OVAdRevenueReport::trackAdjustAdRevenue(const OVAdjustAdRevenueFields& fields) {
  const auto adRevenue = adjustAdRevenue(fields);
  if (!adRevenue) return false;
  Adjust::trackAdRevenue(*adRevenue);
  return true;
}

double OVAdRevenueReport::storedRevenue(const std::string& key) {
  return platform::UserDefaults::standardUserDefaults().doubleForKey(key);
}

}  // namespace orvane
