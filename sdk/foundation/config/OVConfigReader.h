#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/config/OVConfigRecords.h"

namespace orvane {

// The shared reader of the SDK's configuration document, the bundle resource
// "sdk_config_mediation.json". It answers from whatever document is loaded; creating it loads
// nothing (the facade loads it while it is created).
//
// Any thread may read while another loads: a load builds a new immutable snapshot (the document,
// where it came from, when, and fresh record caches) and puts it in place in one step, so a reader
// sees the old document or the new one, never a mix.
class OVConfigReader : public platform::SharedInstance<OVConfigReader> {
 public:
  explicit OVConfigReader(Key) {}
  static OVConfigReader& sharedInstance();

  // Loading. Each answers whether a document is now loaded; validation is only logged.
  bool loadConfig();
  bool loadConfigFromPath(const std::filesystem::path& path);  // loadConfigFromPath:
  bool loadConfigFromBundle(std::string_view fileName);        // loadConfigFromBundle:
  bool reloadConfig();
  // Drops the built records; the document stays.
  void clearCache();
  bool isConfigLoaded() const;
  std::optional<std::string> configFilePath() const;
  std::optional<int64_t> configLoadTime() const;  // wall ms

  // Plain values of the document (none when missing).
  std::optional<std::string> sdkVersion() const;
  std::optional<std::string> appName() const;
  std::optional<std::string> packageName() const;
  std::optional<std::string> sdkAppId() const;
  std::optional<std::string> appstoreId() const;
  std::optional<std::string> eventAuthToken() const;
  // From the main bundle's information list.
  std::optional<std::string> appVersion() const;
  std::optional<std::string> krtName() const;
  // The request and event signing key of the deployment (a secret: never logged).
  std::string eventSignKey() const;

  // Records, built once per loaded document; an absent entry logs and gives none.
  std::optional<OVTAConfig> taConfig() const;
  std::optional<OVAdjustConfig> adjustConfig() const;
  std::optional<OVFBConfig> fbConfig() const;
  std::optional<OVConfigAdConfig> adConfig() const;
  std::optional<OVIAPConfig> iapConfig() const;

  // Ad units, in file order; empty without an ad configuration.
  std::vector<OVAdUnitConfig> bannerAdConfigs() const;
  std::vector<OVAdUnitConfig> interstitialAdConfigs() const;
  std::vector<OVAdUnitConfig> splashAdConfigs() const;
  std::vector<OVAdUnitConfig> rewardedAdConfigs() const;
  std::vector<OVAdUnitConfig> nativeAdConfigs() const;
  // type "Banner", "Inter", "Splash", "Reward" or "Native"; the first entry of that network with
  // that is_low.
  std::optional<OVAdUnitConfig> adUnitConfigForType(
      std::string_view type, std::string_view sdkType,
      bool isLow) const;  // adUnitConfigForType:sdkType:isLow:
  std::optional<std::string> ironSourceAppKey() const;
  std::optional<std::string> googleAdApplicationIdentifier() const;
  std::optional<std::string> maxAppKey() const;
  std::optional<std::string> maxReviewApiKey() const;

  // Primary and secondary unit ids of the loaded document; the empty text when there is none.
  // IronSource: the first "IS" entry whose "is_low" (absent counts as low) is false.
  static std::string primaryRewardAdUnitId();
  static std::string primaryInterAdUnitId();
  static std::string primaryBannerAdUnitId();
  static std::string secondaryRewardAdUnitId();
  static std::string secondaryInterAdUnitId();
  static std::string secondaryBannerAdUnitId();
  // MAX: the first "MAX" entry, whatever its is_low.
  static std::string primaryRewardAdUnitIdForMAX();
  static std::string primaryInterAdUnitIdForMAX();
  static std::string primaryBannerAdUnitIdForMAX();
  static std::string secondaryRewardAdUnitIdForMAX();
  static std::string secondaryInterAdUnitIdForMAX();
  static std::string secondaryBannerAdUnitIdForMAX();
  // Aliases other areas use.
  static std::string primaryRewardAdUnitIdForSDKConfigFile() { return primaryRewardAdUnitId(); }
  static std::string primaryInterAdUnitIdForSDKConfigFile() { return primaryInterAdUnitId(); }
  static std::string primaryBannerAdUnitIdForSDKConfigFile() { return primaryBannerAdUnitId(); }
  static std::string secondaryRewardAdUnitIdForSDKConfigFile() { return secondaryRewardAdUnitId(); }
  static std::string secondaryInterAdUnitIdForSDKConfigFile() { return secondaryInterAdUnitId(); }
  static std::string secondaryBannerAdUnitIdForSDKConfigFile() { return secondaryBannerAdUnitId(); }
  static std::string primaryRewardForSDKConfigFile() { return primaryRewardAdUnitId(); }
  static std::string primaryInterForSDKConfigFile() { return primaryInterAdUnitId(); }
  static std::string primaryBannerForSDKConfigFile() { return primaryBannerAdUnitId(); }
  static std::string secondaryRewardForSDKConfigFile() { return secondaryRewardAdUnitId(); }
  static std::string secondaryInterForSDKConfigFile() { return secondaryInterAdUnitId(); }
  static std::string secondaryBannerForSDKConfigFile() { return secondaryBannerAdUnitId(); }
  static std::string primaryInterForSDKConfigFileMAX() { return primaryInterAdUnitIdForMAX(); }
  static std::string secondaryInterForSDKConfigFileMAX() { return secondaryInterAdUnitIdForMAX(); }
  static std::string primaryBannerForSDKConfigFileMAX() { return primaryBannerAdUnitIdForMAX(); }
  static std::string secondaryBannerForSDKConfigFileMAX() {
    return secondaryBannerAdUnitIdForMAX();
  }

  // Dual units: the format's secondary id is non-empty.
  static bool hasDualRewardAdConfiguration();
  static bool hasDualInterAdConfiguration();
  static bool hasDualBannerAdConfiguration();
  static bool hasDualAdConfiguration();
  static bool hasDualRewardAdConfigurationForMAX();
  static bool hasDualInterAdConfigurationForMAX();
  static bool hasDualBannerAdConfigurationForMAX();
  static bool hasDualAdConfigurationForMAX();
  static bool isDualAdConfigEnabled();

  // Products. Lookups search consumables, then non-consumables, then subscriptions.
  std::vector<OVIAPProductConfig> consumableProducts() const;
  std::vector<OVIAPProductConfig> nonConsumableProducts() const;
  std::vector<OVIAPProductConfig> subscriptionProducts() const;
  std::optional<OVIAPProductConfig> productConfigForId(
      std::string_view productId) const;  // productConfigForId:
  // Every product id in search order, without duplicates or empty ids.
  std::vector<std::string> allIAPProductIds() const;

  // "<UUID>_<wall ms>", new on every call.
  static std::string auctionId();

 private:
  struct Snapshot;

  std::shared_ptr<const Snapshot> snapshot() const;
  void install(std::shared_ptr<const Snapshot> snapshot);
  static bool validateConfig(const Json& document);
  static std::string unitId(std::string_view listKey, std::string_view network, bool primary);
  std::optional<std::string> documentString(std::string_view key) const;
  std::vector<OVAdUnitConfig> adUnits(std::vector<OVAdUnitConfig> OVConfigAdConfig::*list) const;

  mutable std::mutex mutex_;  // guards the pointer only; snapshots are immutable
  std::shared_ptr<const Snapshot> snapshot_;
};

}  // namespace orvane
