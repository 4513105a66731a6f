// OVIronsourceManager's impression-level revenue.

#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/format/OVAdRevenueReport.h"
#include "sdk/ads/format/OVRevenueTiers.h"
#include "sdk/ads/ironsource/OVIronsourceManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

namespace levelplay = platform::vendors::levelplay;
using platform::ClassRegistry;

constexpr auto kTag = KVLogTagAd;

// Which configured unit an impression came from.
struct Classification {
  // "unknown" is a real value here, not just a placeholder: it is what reports carry when no
  // configured unit matches.
  std::string adFormat = "unknown";
  std::string adUnitSource = "unknown";
  // Null means that no unit matched, and handleImpression then stores no revenue.
  const char* storedKey = nullptr;
  std::string primaryId;
  std::string secondaryId;
};

// Compares the id with the six configured ids in turn and takes the first row that is equal. With
// "rv-2" configured as the secondary rewarded unit, the result is "rewarded_video", "secondary",
// the rewarded key and both rewarded ids.
Classification classify(const std::optional<std::string>& unitId) {
  struct Row {
    std::string (*configured)();
    const char* adFormat;
    const char* source;
    const char* key;
    std::string (*primary)();
    std::string (*secondary)();
  };
  // The table is built once but holds functions, not ids, so each call asks the configuration
  // again. Row order matters when one id is configured twice: the earlier row wins, so primary
  // goes before secondary and rewarded before interstitial and banner.
  static const Row rows[] = {
      {&OVConfigReader::primaryRewardForSDKConfigFile, "rewarded_video", "primary",
       OVAdRevenueReport::RewardedRevenueKey, &OVConfigReader::primaryRewardForSDKConfigFile,
       &OVConfigReader::secondaryRewardForSDKConfigFile},
      {&OVConfigReader::secondaryRewardForSDKConfigFile, "rewarded_video", "secondary",
       OVAdRevenueReport::RewardedRevenueKey, &OVConfigReader::primaryRewardForSDKConfigFile,
       &OVConfigReader::secondaryRewardForSDKConfigFile},
      {&OVConfigReader::primaryInterForSDKConfigFile, "interstitial", "primary",
       OVAdRevenueReport::InterstitialRevenueKey, &OVConfigReader::primaryInterForSDKConfigFile,
       &OVConfigReader::secondaryInterForSDKConfigFile},
      {&OVConfigReader::secondaryInterForSDKConfigFile, "interstitial", "secondary",
       OVAdRevenueReport::InterstitialRevenueKey, &OVConfigReader::primaryInterForSDKConfigFile,
       &OVConfigReader::secondaryInterForSDKConfigFile},
      {&OVConfigReader::primaryBannerForSDKConfigFile, "banner", "primary",
       OVAdRevenueReport::BannerRevenueKey, &OVConfigReader::primaryBannerForSDKConfigFile,
       &OVConfigReader::secondaryBannerForSDKConfigFile},
      {&OVConfigReader::secondaryBannerForSDKConfigFile, "banner", "secondary",
       OVAdRevenueReport::BannerRevenueKey, &OVConfigReader::primaryBannerForSDKConfigFile,
       &OVConfigReader::secondaryBannerForSDKConfigFile},
  };
  Classification result;
  // Without this check an empty id would equal the first unconfigured slot and be reported as that
  // format.
  if (!unitId || unitId->empty()) return result;
  for (const Row& row : rows) {
    // An unconfigured (empty) id matches nothing.
    if (row.configured() != *unitId) continue;
    result.adFormat = row.adFormat;
    result.adUnitSource = row.source;
    result.storedKey = row.key;
    // Both ids of the format are filled in whichever of them matched, because the caller compares
    // the pair.
    result.primaryId = row.primary();
    result.secondaryId = row.secondary();
    break;
  }
  return result;
}

std::string orNA(const std::optional<std::string>& text) { return text.value_or("N/A"); }

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

void reportShowEvent(const levelplay::LPMImpressionData& impression, const std::string& adFormat,
                     double revenue) {
  // A format without a show event name, such as "unknown", reports nothing to the facade.
  const auto name = OVAdRevenueReport::showEventName(adFormat);
  if (!name) return;
  // The scene is the placement, else the mediation unit name, else the format. Empty text counts
  // as missing, so an empty placement falls through to the unit name.
  std::string scene = adFormat;
  if (present(impression.placement)) {
    scene = *impression.placement;
  } else if (present(impression.mediationAdUnitName)) {
    scene = *impression.mediationAdUnitName;
  }
  const Json parameters = OVAdRevenueReport::showEventParameters(
      {scene, impression.mediationAdUnitId, impression.adNetwork, revenue, impression.auctionId});
  auto sdk = ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
  // The class may be registered without answering this method, so both the instance and the method
  // are checked before the call.
  if (!sdk ||
      !ClassRegistry::shared().responds("OrvaneSDKPublic", "-reportEventWithName:parameters:")) {
    KVLogUtils::warning(kTag, "【IronSource】OrvaneSDKPublic cannot report %@", *name);
    return;
  }
  sdk->reportEventWithName(*name, parameters);
}

void switchRewardedToSecondary() {
  auto& registry = ClassRegistry::shared();
  // The manager is reached only by name, so a build without it logs a warning and the rest of the
  // impression is still reported.
  if (!registry.responds("OVRewardedVideoManager", "-switchToSecondaryAdIfNeeded")) {
    KVLogUtils::warning(kTag, "【IronSource】OVRewardedVideoManager cannot switch its ad unit");
    return;
  }
  registry.call("OVRewardedVideoManager", "-switchToSecondaryAdIfNeeded");
}

}  // namespace

void OVIronsourceManager::impressionDataDidSucceed(
    const levelplay::LPMImpressionData& impressionData) {
  // The policy, the format managers and the reports belong to the main queue.
  std::weak_ptr<OVIronsourceManager> weak = weak_from_this();
  // The block holds its own copy of the data, since the caller's reference need not outlive this
  // call. The weak pointer lets a queued impression be dropped once the manager is gone.
  platform::dispatch::mainQueue().async([weak, impressionData] {
    if (auto self = weak.lock()) self->handleImpression(impressionData);
  });
}

void OVIronsourceManager::handleImpression(const levelplay::LPMImpressionData& impression) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Only a missing revenue stops here. A revenue of 0.0 is present and goes through every step
  // below.
  if (!impression.revenue) {
    KVLogUtils::warning(kTag, "【IronSource】Impression data without revenue, ignored");
    return;
  }
  const double revenue = *impression.revenue;
  KVLogUtils::info(kTag,
                   "【IronSource】Impression revenue - instance: %@, network: %@, unit: %@, "
                   "revenue: %.6f",
                   orNA(impression.instanceName), orNA(impression.adNetwork),
                   orNA(impression.mediationAdUnitId), revenue);

  const Classification unit = classify(impression.mediationAdUnitId);
  // The key keeps the latest revenue of the format, not a sum: 0.002 followed by 0.003 leaves
  // 0.003. Primary and secondary units share one key.
  if (unit.storedKey) {
    platform::UserDefaults::standardUserDefaults().setDouble(revenue, unit.storedKey);
  }

  auto& commercial = OVCommercialManager::sharedInstance();
  // Comes before the two policy questions below, so this impression has been handed over when they
  // are asked. Unmatched units are recorded as well.
  commercial.recordAdUnitPerformance(impression.mediationAdUnitId, revenue, 1.0, 0.0, true);
  // Either rewarded unit can lead to a switch; interstitial and banner impressions do not ask.
  if (unit.adFormat == "rewarded_video" &&
      commercial.shouldSwitchAdForType("rewarded_video", impression.mediationAdUnitId)) {
    switchRewardedToSecondary();
  }
  // A comparison needs two configured ids, so a format with only a primary unit skips it. The
  // result goes to the log and changes nothing else here.
  if ((unit.adUnitSource == "primary" || unit.adUnitSource == "secondary") &&
      !unit.primaryId.empty() && !unit.secondaryId.empty()) {
    const auto optimal =
        commercial.compareAdUnitsAndSelectOptimal(unit.primaryId, unit.secondaryId);
    KVLogUtils::info(kTag, "【IronSource】Optimal %@ unit: %@", unit.adFormat, orNA(optimal));
  }

  const Json parameters = OVAdRevenueReport::impressionParameters(
      {"ironSource", impression.mediationAdUnitId, unit.adFormat, impression.adNetwork,
       impression.instanceName, unit.adUnitSource, revenue});
  // Both arguments get the same parameters, so the two sets of events cannot differ.
  OVAdRevenueReport::sendImpressionRevenue(parameters, parameters);
  reportShowEvent(impression, unit.adFormat, revenue);
  // Runs for unmatched units too, so their revenue counts towards the cumulative total under the
  // format "unknown".
  reportMultiLevelTaichiRevenue(revenue, unit.adFormat, unit.adUnitSource);
}

void OVIronsourceManager::reportMultiLevelTaichiRevenue(
    double revenue, const std::optional<std::string>& adFormat,
    const std::optional<std::string>& adSource) {
  OVRevenueTiers::report(OVRevenueTierVariant::IronSource, revenue, adFormat, adSource);
}

void OVIronsourceManager::qw_resetRevenueMilestonesForDebug() {
  // Uses the same variant as reportMultiLevelTaichiRevenue, so it clears the progress which that
  // method builds up.
  OVRevenueTiers::resetForDebug(OVRevenueTierVariant::IronSource);
}

}  // namespace orvane
