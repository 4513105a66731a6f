#include "sdk/foundation/config/OVConfigRecords.h"

#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

std::vector<OVAdUnitConfig> adUnitList(const Json& adConfig, std::string_view key) {
  std::vector<OVAdUnitConfig> units;
  std::optional<Json> list = KVJSONUtils::safeArrayFromDictionary(adConfig, key);
  if (!list) return units;
  for (size_t index = 0; index < list->size(); ++index) {
    if (auto unit = OVAdUnitConfig::fromDictionary((*list)[index])) {
      units.push_back(std::move(*unit));
    } else {
      KVLogUtils::warning(KVLogTagGeneral, "[OVConfigReader] 广告位配置格式无效，已跳过: %@[%lu]",
                          key, index);
    }
  }
  return units;
}

std::vector<OVIAPProductConfig> productList(const Json& iapConfig, std::string_view key) {
  std::vector<OVIAPProductConfig> products;
  std::optional<Json> list = KVJSONUtils::safeArrayFromDictionary(iapConfig, key);
  if (!list) return products;
  for (size_t index = 0; index < list->size(); ++index) {
    if (auto product = OVIAPProductConfig::fromDictionary((*list)[index])) {
      products.push_back(std::move(*product));
    } else {
      KVLogUtils::warning(KVLogTagGeneral, "[OVConfigReader] 商品配置格式无效，已跳过: %@[%lu]",
                          key, index);
    }
  }
  return products;
}

}  // namespace

OVTAConfig OVTAConfig::fromDictionary(const Json& entry) {
  return {KVJSONUtils::safeStringFromDictionary(entry, "server_url"),
          KVJSONUtils::safeStringFromDictionary(entry, "app_id")};
}

OVAdjustConfig OVAdjustConfig::fromDictionary(const Json& entry) {
  return {KVJSONUtils::safeStringFromDictionary(entry, "app_token"),
          KVJSONUtils::safeStringFromDictionary(entry, "sdk_iap_revenue_token")};
}

OVFBConfig OVFBConfig::fromDictionary(const Json& entry) {
  return {KVJSONUtils::safeStringFromDictionary(entry, "facebook_AppId"),
          KVJSONUtils::safeStringFromDictionary(entry, "facebook_client_token")};
}

std::optional<OVAdUnitConfig> OVAdUnitConfig::fromDictionary(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  std::optional<std::string> type = KVJSONUtils::safeStringFromDictionary(entry, "ad_type");
  std::optional<std::string> unitId =
      KVJSONUtils::safeStringFromDictionary(entry, "primaryad_unitID");
  if (!type || type->empty() || !unitId || unitId->empty()) return std::nullopt;
  return OVAdUnitConfig{std::move(*type), std::move(*unitId),
                        KVJSONUtils::safeBoolFromDictionary(entry, "is_low", false)};
}

OVOdeeoConfig OVOdeeoConfig::fromDictionary(const Json& entry) {
  return {KVJSONUtils::safeStringFromDictionary(entry, "app_id"),
          KVJSONUtils::safeStringFromDictionary(entry, "audio_icon_placement_id"),
          KVJSONUtils::safeStringFromDictionary(entry, "audio_banner_placement_id"),
          KVJSONUtils::safeStringFromDictionary(entry, "audio_rewarded_icon_placement_id"),
          KVJSONUtils::safeStringFromDictionary(entry, "audio_rewarded_banner_placement_id")};
}

OVConfigAdConfig OVConfigAdConfig::fromDictionary(const Json& entry) {
  OVConfigAdConfig config;
  config.default_sdk_type = KVJSONUtils::safeStringFromDictionary(entry, "default_sdk_type");
  config.IS_AppKey = KVJSONUtils::safeStringFromDictionary(entry, "IS_AppKey");
  config.GADApplicationIdentifier =
      KVJSONUtils::safeStringFromDictionary(entry, "GADApplicationIdentifier");
  config.Max_AppKey = KVJSONUtils::safeStringFromDictionary(entry, "Max_AppKey");
  config.max_review_api_key = KVJSONUtils::safeStringFromDictionary(entry, "max_review_api_key");
  config.BannerIds = adUnitList(entry, "BannerIds");
  config.InterIds = adUnitList(entry, "InterIds");
  config.SplashIds = adUnitList(entry, "SplashIds");
  config.RewardIds = adUnitList(entry, "RewardIds");
  config.NativeIds = adUnitList(entry, "NativeIds");
  if (auto odeeo = KVJSONUtils::safeDictionaryFromDictionary(entry, "odeeoConfig")) {
    config.odeeoConfig = OVOdeeoConfig::fromDictionary(*odeeo);
  }
  return config;
}

std::optional<OVIAPProductConfig> OVIAPProductConfig::fromDictionary(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  std::optional<std::string> productId = KVJSONUtils::safeStringFromDictionary(entry, "productId");
  std::optional<std::string> price = KVJSONUtils::safeStringFromDictionary(entry, "dollar_price");
  if (!productId || !price) return std::nullopt;
  return OVIAPProductConfig{std::move(*productId), std::move(*price)};
}

OVIAPConfig OVIAPConfig::fromDictionary(const Json& entry) {
  return {productList(entry, "consumableIds"), productList(entry, "nonConsumableIds"),
          productList(entry, "subscribeIds")};
}

}  // namespace orvane
