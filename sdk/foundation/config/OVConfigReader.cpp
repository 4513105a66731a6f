#include "sdk/foundation/config/OVConfigReader.h"

#include <unordered_set>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagGeneral;
constexpr char kDefaultConfigName[] = "sdk_config_mediation";
// A configuration document is a few kilobytes; anything far larger is not one.
constexpr uintmax_t kMaxConfigBytes = 16 * 1024 * 1024;

// A record built on first use, once per snapshot, whichever thread asks first.
template <class T>
class Lazy {
 public:
  template <class Build>
  const std::optional<T>& get(Build build) const {
    std::call_once(once_, [&] { value_ = build(); });
    return value_;
  }

 private:
  mutable std::once_flag once_;
  mutable std::optional<T> value_;
};

std::optional<std::string> infoString(const Json& value) {
  if (value.is_string()) {
    if (value.get_ref<const std::string&>().empty()) return std::nullopt;
    return value.get<std::string>();
  }
  if (value.is_number()) return description(value);
  return std::nullopt;
}

std::optional<std::string> infoValue(std::string_view key) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return std::nullopt;
  auto value = bundle->objectForInfoDictionaryKey(key);
  return value ? infoString(*value) : std::nullopt;
}

bool missing(const std::optional<std::string>& value) { return !value || value->empty(); }

}  // namespace

struct OVConfigReader::Snapshot {
  Snapshot(Json document, std::string path, int64_t loadTime)
      : document(std::move(document)), path(std::move(path)), loadTime(loadTime) {}

  const Json document;
  const std::string path;
  const int64_t loadTime;

  Lazy<OVTAConfig> ta;
  Lazy<OVAdjustConfig> adjust;
  Lazy<OVFBConfig> fb;
  Lazy<OVConfigAdConfig> ad;
  Lazy<OVIAPConfig> iap;

  template <class Record>
  std::optional<Record> entry(std::string_view key) const {
    auto member = KVJSONUtils::safeDictionaryFromDictionary(document, key);
    if (!member) return std::nullopt;
    return Record::fromDictionary(*member);
  }
};

OVConfigReader& OVConfigReader::sharedInstance() { return ref(); }

std::shared_ptr<const OVConfigReader::Snapshot> OVConfigReader::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

void OVConfigReader::install(std::shared_ptr<const Snapshot> snapshot) {
  std::shared_ptr<const Snapshot> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(snapshot_, std::move(snapshot));
  }
  // `previous` goes out of scope here, outside the lock.
}

// MARK: - Loading

bool OVConfigReader::loadConfig() {
  KVLogUtils::info(kTag, "[OVConfigReader] 开始从默认路径加载配置");
  // The enciphered variant of the document is not shipped: the plain resource is read directly.
  if (loadConfigFromBundle(kDefaultConfigName)) return true;
  KVLogUtils::error(kTag, "[OVConfigReader] 未找到可用配置文件");
  return false;
}

bool OVConfigReader::loadConfigFromBundle(std::string_view fileName) {
  std::optional<std::filesystem::path> path;
  if (auto bundle = platform::Bundle::mainBundle())
    path = bundle->pathForResource(fileName, "json");
  if (!path) {
    if (auto bundle = platform::Bundle::sdkBundle())
      path = bundle->pathForResource(fileName, "json");
  }
  if (!path) {
    KVLogUtils::error(kTag, "[OVConfigReader] Bundle与SDK资源中均未找到配置文件: %@.json",
                      fileName);
    return false;
  }
  return loadConfigFromPath(*path);
}

bool OVConfigReader::loadConfigFromPath(const std::filesystem::path& path) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxConfigBytes) {
    KVLogUtils::error(kTag, "[OVConfigReader] 配置文件过大: %@ (%llu字节)", path.string(),
                      static_cast<unsigned long long>(size));
    return false;
  }
  std::optional<std::string> text = platform::Files::readFile(path);
  if (!text) {
    KVLogUtils::error(kTag, "[OVConfigReader] 配置文件读取失败: %@", path.string());
    return false;
  }
  if (text->empty()) {
    KVLogUtils::error(kTag, "[OVConfigReader] 配置文件内容为空");
    return false;
  }
  std::optional<Json> document = KVJSONUtils::objectFromJSONString(*text);
  if (!document || !document->is_object()) {
    KVLogUtils::error(kTag, "[OVConfigReader] 配置文件JSON解析失败");
    return false;
  }
  std::optional<std::string> version =
      KVJSONUtils::safeStringFromDictionary(*document, "sdk_version");
  auto snapshot = std::make_shared<const Snapshot>(std::move(*document), path.string(),
                                                   platform::Clock::nowMillis());
  install(snapshot);
  KVLogUtils::info(kTag, "[OVConfigReader] 配置加载成功，版本: %@", version);
  validateConfig(snapshot->document);
  return true;
}

bool OVConfigReader::reloadConfig() {
  auto current = snapshot();
  if (current && !current->path.empty()) return loadConfigFromPath(current->path);
  KVLogUtils::info(kTag, "[OVConfigReader] 没有当前配置文件路径，使用默认加载方式");
  return loadConfig();
}

void OVConfigReader::clearCache() {
  auto current = snapshot();
  if (!current) return;
  // A fresh snapshot of the same document: its records are built again on next use. A load that
  // came in meanwhile wins.
  auto fresh =
      std::make_shared<const Snapshot>(current->document, current->path, current->loadTime);
  std::lock_guard lock(mutex_);
  if (snapshot_ == current) snapshot_ = std::move(fresh);
}

bool OVConfigReader::isConfigLoaded() const { return snapshot() != nullptr; }

std::optional<std::string> OVConfigReader::configFilePath() const {
  auto current = snapshot();
  if (!current) return std::nullopt;
  return current->path;
}

std::optional<int64_t> OVConfigReader::configLoadTime() const {
  auto current = snapshot();
  if (!current) return std::nullopt;
  return current->loadTime;
}

bool OVConfigReader::validateConfig(const Json& document) {
  if (!document.is_object() || document.empty()) {
    KVLogUtils::error(kTag, "[OVConfigReader] 配置数据为空");
    return false;
  }
  bool valid = true;
  auto check = [&](std::string_view key, const char* message) {
    if (missing(KVJSONUtils::safeStringFromDictionary(document, key))) {
      KVLogUtils::warning(kTag, message);
      valid = false;
    }
  };
  std::optional<std::string> version =
      KVJSONUtils::safeStringFromDictionary(document, "sdk_version");
  if (missing(version) || *version == "0") {
    KVLogUtils::warning(kTag, "[OVConfigReader] 配置版本无效");
    valid = false;
  }
  check("app_name", "[OVConfigReader] 应用名称缺失");
  check("package_name", "[OVConfigReader] 包名缺失");
  check("sdk_app_id", "[OVConfigReader] SDK应用ID缺失");
  std::optional<Json> adConfig = KVJSONUtils::safeDictionaryFromDictionary(document, "ad_config");
  if (!adConfig) {
    KVLogUtils::error(kTag, "[OVConfigReader] 广告配置缺失");
    valid = false;
  } else {
    if (missing(KVJSONUtils::safeStringFromDictionary(*adConfig, "default_sdk_type"))) {
      KVLogUtils::warning(kTag, "[OVConfigReader] 默认SDK类型缺失");
      valid = false;
    }
    if (missing(KVJSONUtils::safeStringFromDictionary(*adConfig, "IS_AppKey"))) {
      KVLogUtils::warning(kTag, "[OVConfigReader] IronSource AppKey缺失");
    }
    if (missing(KVJSONUtils::safeStringFromDictionary(*adConfig, "Max_AppKey"))) {
      KVLogUtils::warning(kTag, "[OVConfigReader] MAX AppKey缺失");
    }
  }
  KVLogUtils::info(kTag, "[OVConfigReader] 配置验证完成，结果: %@", valid ? "通过" : "失败");
  return valid;
}

// MARK: - Plain values

std::optional<std::string> OVConfigReader::documentString(std::string_view key) const {
  auto current = snapshot();
  if (!current) return std::nullopt;
  return KVJSONUtils::safeStringFromDictionary(current->document, key);
}

std::optional<std::string> OVConfigReader::sdkVersion() const {
  return documentString("sdk_version");
}
std::optional<std::string> OVConfigReader::appName() const { return documentString("app_name"); }
std::optional<std::string> OVConfigReader::packageName() const {
  return documentString("package_name");
}
std::optional<std::string> OVConfigReader::sdkAppId() const { return documentString("sdk_app_id"); }
std::optional<std::string> OVConfigReader::appstoreId() const {
  return documentString("AppstoreId");
}

std::optional<std::string> OVConfigReader::eventAuthToken() const {
  std::optional<std::string> token = documentString("event_auth_token");
  if (!token) token = documentString("eventAuthToken");
  // The token itself never reaches the log.
  KVLogUtils::info(kTag, "[OVConfigReader] 事件授权Token: %@",
                   missing(token) ? "未配置" : "已配置");
  return token;
}

std::optional<std::string> OVConfigReader::appVersion() const {
  if (auto version = infoValue("CFBundleShortVersionString")) return version;
  return infoValue("CFBundleVersion");
}

std::optional<std::string> OVConfigReader::krtName() const { return infoValue("KRTName"); }

std::string OVConfigReader::eventSignKey() const {
  KVLogUtils::info(kTag, "[OVConfigReader] 使用内置事件签名Key");
  return DeploymentSettings::current().eventSignKey;
}

// MARK: - Records

std::optional<OVTAConfig> OVConfigReader::taConfig() const {
  auto current = snapshot();
  std::optional<OVTAConfig> config;
  if (current) config = current->ta.get([&] { return current->entry<OVTAConfig>("ta_config"); });
  if (!config) KVLogUtils::warning(kTag, "[OVConfigReader] TA配置不存在");
  return config;
}

std::optional<OVAdjustConfig> OVConfigReader::adjustConfig() const {
  auto current = snapshot();
  std::optional<OVAdjustConfig> config;
  if (current) {
    config = current->adjust.get([&] { return current->entry<OVAdjustConfig>("adjust_config"); });
  }
  if (!config) KVLogUtils::warning(kTag, "[OVConfigReader] Adjust配置不存在");
  return config;
}

std::optional<OVFBConfig> OVConfigReader::fbConfig() const {
  auto current = snapshot();
  std::optional<OVFBConfig> config;
  if (current) config = current->fb.get([&] { return current->entry<OVFBConfig>("fb_config"); });
  if (!config) KVLogUtils::warning(kTag, "[OVConfigReader] Facebook配置不存在");
  return config;
}

std::optional<OVConfigAdConfig> OVConfigReader::adConfig() const {
  auto current = snapshot();
  std::optional<OVConfigAdConfig> config;
  if (current) {
    config = current->ad.get([&] { return current->entry<OVConfigAdConfig>("ad_config"); });
  }
  if (!config) KVLogUtils::error(kTag, "[OVConfigReader] 广告配置不存在");
  return config;
}

std::optional<OVIAPConfig> OVConfigReader::iapConfig() const {
  auto current = snapshot();
  std::optional<OVIAPConfig> config;
  if (current) config = current->iap.get([&] { return current->entry<OVIAPConfig>("IAP_Config"); });
  if (!config) KVLogUtils::warning(kTag, "[OVConfigReader] IAP配置不存在");
  return config;
}

// MARK: - Ad units

std::vector<OVAdUnitConfig> OVConfigReader::adUnits(
    std::vector<OVAdUnitConfig> OVConfigAdConfig::*list) const {
  std::optional<OVConfigAdConfig> config = adConfig();
  if (!config) return {};
  return (*config).*list;
}

std::vector<OVAdUnitConfig> OVConfigReader::bannerAdConfigs() const {
  return adUnits(&OVConfigAdConfig::BannerIds);
}
std::vector<OVAdUnitConfig> OVConfigReader::interstitialAdConfigs() const {
  return adUnits(&OVConfigAdConfig::InterIds);
}
std::vector<OVAdUnitConfig> OVConfigReader::splashAdConfigs() const {
  return adUnits(&OVConfigAdConfig::SplashIds);
}
std::vector<OVAdUnitConfig> OVConfigReader::rewardedAdConfigs() const {
  return adUnits(&OVConfigAdConfig::RewardIds);
}
std::vector<OVAdUnitConfig> OVConfigReader::nativeAdConfigs() const {
  return adUnits(&OVConfigAdConfig::NativeIds);
}

std::optional<OVAdUnitConfig> OVConfigReader::adUnitConfigForType(std::string_view type,
                                                                  std::string_view sdkType,
                                                                  bool isLow) const {
  std::vector<OVAdUnitConfig> OVConfigAdConfig::*list = nullptr;
  if (type == "Banner") list = &OVConfigAdConfig::BannerIds;
  if (type == "Inter") list = &OVConfigAdConfig::InterIds;
  if (type == "Splash") list = &OVConfigAdConfig::SplashIds;
  if (type == "Reward") list = &OVConfigAdConfig::RewardIds;
  if (type == "Native") list = &OVConfigAdConfig::NativeIds;
  if (!list) {
    KVLogUtils::warning(kTag, "[OVConfigReader] 不支持的广告类型: %@", type);
    return std::nullopt;
  }
  for (const OVAdUnitConfig& unit : adUnits(list)) {
    if (unit.ad_type == sdkType && unit.is_low == isLow) return unit;
  }
  KVLogUtils::warning(kTag,
                      "[OVConfigReader] 未找到匹配的广告位配置: type=%@, sdkType=%@, isLow=%@",
                      type, sdkType, isLow ? "YES" : "NO");
  return std::nullopt;
}

std::optional<std::string> OVConfigReader::ironSourceAppKey() const {
  auto config = adConfig();
  return config ? config->IS_AppKey : std::nullopt;
}

std::optional<std::string> OVConfigReader::googleAdApplicationIdentifier() const {
  auto config = adConfig();
  return config ? config->GADApplicationIdentifier : std::nullopt;
}

std::optional<std::string> OVConfigReader::maxAppKey() const {
  auto config = adConfig();
  return config ? config->Max_AppKey : std::nullopt;
}

std::optional<std::string> OVConfigReader::maxReviewApiKey() const {
  auto config = adConfig();
  return config ? config->max_review_api_key : std::nullopt;
}

// MARK: - Primary and secondary unit ids

std::string OVConfigReader::unitId(std::string_view listKey, std::string_view network,
                                   bool primary) {
  auto current = sharedInstance().snapshot();
  if (!current) {
    KVLogUtils::warning(kTag, "[OVConfigReader] 配置未加载，无法获取广告位ID: %@", listKey);
    return {};
  }
  std::optional<Json> adConfig =
      KVJSONUtils::safeDictionaryFromDictionary(current->document, "ad_config");
  if (!adConfig) {
    KVLogUtils::warning(kTag, "[OVConfigReader] 广告配置缺失，无法获取广告位ID: %@", listKey);
    return {};
  }
  std::optional<Json> list = KVJSONUtils::safeArrayFromDictionary(*adConfig, listKey);
  if (!list || list->empty()) {
    KVLogUtils::warning(kTag, "[OVConfigReader] 广告位列表为空: %@", listKey);
    return {};
  }
  const bool ironSource = network == "IS";
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    if (KVJSONUtils::safeStringFromDictionary(entry, "ad_type") != network) continue;
    // An IronSource entry that does not say otherwise is a low unit, never the primary one.
    if (ironSource && KVJSONUtils::safeBoolFromDictionary(entry, "is_low", true)) continue;
    return KVJSONUtils::safeStringFromDictionary(entry,
                                                 primary ? "primaryad_unitID" : "secondad_unitID")
        .value_or("");
  }
  return {};
}

std::string OVConfigReader::primaryRewardAdUnitId() { return unitId("RewardIds", "IS", true); }
std::string OVConfigReader::primaryInterAdUnitId() { return unitId("InterIds", "IS", true); }
std::string OVConfigReader::primaryBannerAdUnitId() { return unitId("BannerIds", "IS", true); }
std::string OVConfigReader::secondaryRewardAdUnitId() { return unitId("RewardIds", "IS", false); }
std::string OVConfigReader::secondaryInterAdUnitId() { return unitId("InterIds", "IS", false); }
std::string OVConfigReader::secondaryBannerAdUnitId() { return unitId("BannerIds", "IS", false); }
std::string OVConfigReader::primaryRewardAdUnitIdForMAX() {
  return unitId("RewardIds", "MAX", true);
}
std::string OVConfigReader::primaryInterAdUnitIdForMAX() { return unitId("InterIds", "MAX", true); }
std::string OVConfigReader::primaryBannerAdUnitIdForMAX() {
  return unitId("BannerIds", "MAX", true);
}
std::string OVConfigReader::secondaryRewardAdUnitIdForMAX() {
  return unitId("RewardIds", "MAX", false);
}
std::string OVConfigReader::secondaryInterAdUnitIdForMAX() {
  return unitId("InterIds", "MAX", false);
}
std::string OVConfigReader::secondaryBannerAdUnitIdForMAX() {
  return unitId("BannerIds", "MAX", false);
}

bool OVConfigReader::hasDualRewardAdConfiguration() { return !secondaryRewardAdUnitId().empty(); }
bool OVConfigReader::hasDualInterAdConfiguration() { return !secondaryInterAdUnitId().empty(); }
bool OVConfigReader::hasDualBannerAdConfiguration() { return !secondaryBannerAdUnitId().empty(); }
bool OVConfigReader::hasDualAdConfiguration() {
  return hasDualRewardAdConfiguration() || hasDualInterAdConfiguration() ||
         hasDualBannerAdConfiguration();
}
bool OVConfigReader::hasDualRewardAdConfigurationForMAX() {
  return !secondaryRewardAdUnitIdForMAX().empty();
}
bool OVConfigReader::hasDualInterAdConfigurationForMAX() {
  return !secondaryInterAdUnitIdForMAX().empty();
}
bool OVConfigReader::hasDualBannerAdConfigurationForMAX() {
  return !secondaryBannerAdUnitIdForMAX().empty();
}
bool OVConfigReader::hasDualAdConfigurationForMAX() {
  return hasDualRewardAdConfigurationForMAX() || hasDualInterAdConfigurationForMAX() ||
         hasDualBannerAdConfigurationForMAX();
}
bool OVConfigReader::isDualAdConfigEnabled() {
  return hasDualAdConfiguration() || hasDualAdConfigurationForMAX();
}

// MARK: - Products

std::vector<OVIAPProductConfig> OVConfigReader::consumableProducts() const {
  auto config = iapConfig();
  return config ? config->consumableIds : std::vector<OVIAPProductConfig>{};
}

std::vector<OVIAPProductConfig> OVConfigReader::nonConsumableProducts() const {
  auto config = iapConfig();
  return config ? config->nonConsumableIds : std::vector<OVIAPProductConfig>{};
}

std::vector<OVIAPProductConfig> OVConfigReader::subscriptionProducts() const {
  auto config = iapConfig();
  return config ? config->subscribeIds : std::vector<OVIAPProductConfig>{};
}

std::optional<OVIAPProductConfig> OVConfigReader::productConfigForId(
    std::string_view productId) const {
  auto config = iapConfig();
  if (!config) return std::nullopt;
  for (const auto* list :
       {&config->consumableIds, &config->nonConsumableIds, &config->subscribeIds}) {
    for (const OVIAPProductConfig& product : *list) {
      if (product.productId == productId) return product;
    }
  }
  return std::nullopt;
}

std::vector<std::string> OVConfigReader::allIAPProductIds() const {
  std::vector<std::string> ids;
  auto config = iapConfig();
  if (!config) return ids;
  std::unordered_set<std::string> seen;
  for (const auto* list :
       {&config->consumableIds, &config->nonConsumableIds, &config->subscribeIds}) {
    for (const OVIAPProductConfig& product : *list) {
      if (product.productId.empty() || !seen.insert(product.productId).second) continue;
      ids.push_back(product.productId);
    }
  }
  return ids;
}

std::string OVConfigReader::auctionId() {
  return format("%@_%lld", platform::UUID::make(),
                static_cast<long long>(platform::Clock::nowMillis()));
}

}  // namespace orvane
