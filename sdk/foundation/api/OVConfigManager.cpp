#include "sdk/foundation/api/OVConfigManager.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/dispatch/QueueAssert.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

using platform::dispatch::mainQueue;

constexpr KVLogTag kGeneral = KVLogTagGeneral;
constexpr KVLogTag kInit = KVLogTagSDKInit;
constexpr KVLogTag kNetwork = KVLogTagNetwork;

Error configError(int64_t code, const std::string& text) {
  return Error::withDescription(OVConfigManager::kErrorDomain, code, text);
}

// Entries of `remote` over a copy of `local`.
Json merged(const Json& local, const Json& remote) {
  Json result = local.is_object() ? local : Json::object();
  for (const auto& [key, value] : remote.items()) result[key] = value;
  return result;
}

std::vector<std::string> strings(const Json& array) {
  std::vector<std::string> values;
  for (const auto& entry : array) {
    if (entry.is_string()) values.push_back(entry.get<std::string>());
  }
  return values;
}

Json keysOf(const Json& dictionary) {
  Json keys = Json::array();
  for (const auto& [key, value] : dictionary.items()) keys.push_back(key);
  return keys;
}

std::string joined(const std::vector<std::string>& values) {
  std::string text;
  for (const auto& value : values) text += (text.empty() ? "" : ", ") + value;
  return text;
}

// A JSON number or boolean as a flag; none for anything else.
std::optional<bool> flag(const Json& dictionary, const char* key) {
  const Json* value = KVJSONUtils::member(dictionary, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return std::nullopt;
}

}  // namespace

OVConfigManager::OVConfigManager(Key)
    : configQueue_(platform::dispatch::Queue::serial("com.orvane.config.queue")) {
  KVLogUtils::info(kInit, "OVConfigManager created.");
}

OVConfigManager::~OVConfigManager() {
  if (KVLogUtils::existing()) KVLogUtils::debug(kGeneral, "OVConfigManager deallocating...");
  // The timer's own destruction cancels it.
}

void OVConfigManager::complete(Completion completion, bool success, std::optional<Error> error) {
  if (!completion) return;
  mainQueue().async([completion = std::move(completion), success, error = std::move(error)] {
    completion(success, error);
  });
}

void OVConfigManager::initializeWithConfig(OVAdConfig config, Completion completion) {
  KVLogUtils::info(kInit, "OVConfigManager initializing with config...");
  configQueue_.async([weak = weak_from_this(), config = std::move(config),
                      completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    ORVANE_ASSERT_ON_QUEUE(self->configQueue_);
    if (self->initialized_.load() || self->initializing_) {
      KVLogUtils::warning(kInit, "OVConfigManager already initialized");
      complete(std::move(completion), true, std::nullopt);
      return;
    }
    self->initializing_ = true;
    self->currentAdConfig_ = std::move(config);
    KVLogUtils::info(kInit, "Loaded initial config with %lu ad units",
                     self->currentAdConfig_.adUnitIds.size());
    self->fetchLocked([weak, completion = std::move(completion)](
                          bool success, const std::optional<Error>& error) mutable {
      if (success) {
        KVLogUtils::info(kInit, "Remote config fetched successfully");
      } else {
        KVLogUtils::warning(kInit, "Remote config fetch failed, using local config: %@",
                            error ? error->localizedDescription() : std::string("(null)"));
      }
      auto self = weak.lock();
      if (!self) return;
      self->configQueue_.async([weak, completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->initializing_ = false;
        self->initialized_.store(true);
        KVLogUtils::info(kInit, "OVConfigManager initialization completed");
        complete(std::move(completion), true, std::nullopt);
      });
    });
  });
}

std::weak_ptr<OVConfigDelegate> OVConfigManager::delegate() const {
  std::weak_ptr<OVConfigDelegate> delegate;
  configQueue_.sync([&] { delegate = delegate_; });
  return delegate;
}

void OVConfigManager::setDelegate(std::weak_ptr<OVConfigDelegate> delegate) {
  configQueue_.sync([&] { delegate_ = std::move(delegate); });
}

OVAdConfig OVConfigManager::getCurrentConfig() const {
  KVLogUtils::verbose(kGeneral, "Retrieving current config");
  OVAdConfig config;
  configQueue_.sync([&] { config = currentAdConfig_; });
  return config;
}

Json OVConfigManager::remoteConfigData() const {
  Json data;
  configQueue_.sync([&] { data = remoteConfigData_; });
  return data;
}

std::optional<std::string> OVConfigManager::getAdUnitIdForPlacement(
    const std::optional<std::string>& placementId) const {
  if (!placementId) {
    KVLogUtils::warning(kGeneral, "Placement ID is nil");
    return std::nullopt;
  }
  std::optional<std::string> adUnitId;
  configQueue_.sync(
      [&] { adUnitId = KVJSONUtils::stringMember(currentAdConfig_.adUnitIds, *placementId); });
  if (adUnitId) {
    KVLogUtils::verbose(kGeneral, "AdUnit ID found for placement %@: %@", *placementId, *adUnitId);
  } else {
    KVLogUtils::warning(kGeneral, "AdUnit ID not found for placement: %@", *placementId);
  }
  return adUnitId;
}

std::optional<Json> OVConfigManager::getPlacementConfig(
    const std::optional<std::string>& placementId) const {
  KVLogUtils::debug(kGeneral, "Getting placement config for ID: %@", placementId);
  const auto adUnitId = getAdUnitIdForPlacement(placementId);
  if (!adUnitId) {
    KVLogUtils::warning(kGeneral, "Placement config not found for ID: %@", placementId);
    return std::nullopt;
  }
  Json platformConfigs;
  configQueue_.sync([&] { platformConfigs = currentAdConfig_.platformConfigs; });
  if (!platformConfigs.is_object()) platformConfigs = Json::object();
  KVLogUtils::verbose(kGeneral, "Found placement config for ID: %@", *placementId);
  return Json{
      {"adUnitId", *adUnitId}, {"placementId", *placementId}, {"platformConfigs", platformConfigs}};
}

std::optional<std::string> OVConfigManager::getAdUnitForId(
    const std::optional<std::string>& adUnitId) const {
  if (!adUnitId) {
    KVLogUtils::warning(kGeneral, "AdUnit ID is nil");
    return std::nullopt;
  }
  std::optional<std::string> found;
  configQueue_.sync([&] {
    for (const auto& [placement, value] : currentAdConfig_.adUnitIds.items()) {
      if (value.is_string() && value.get_ref<const std::string&>() == *adUnitId) {
        found = value.get<std::string>();
        return;
      }
    }
  });
  if (found) {
    KVLogUtils::verbose(kGeneral, "AdUnit found: %@", *found);
  } else {
    KVLogUtils::warning(kGeneral, "AdUnit not found: %@", *adUnitId);
  }
  return found;
}

std::optional<std::string> OVConfigManager::remoteConfigURL() const {
  std::optional<std::string> url;
  configQueue_.sync([&] { url = remoteConfigURL_; });
  return url;
}

void OVConfigManager::setRemoteConfigURL(std::optional<std::string> url) {
  KVLogUtils::info(kGeneral, "Setting remote config URL: %@", url);
  configQueue_.async([weak = weak_from_this(), url = std::move(url)]() mutable {
    if (auto self = weak.lock()) self->remoteConfigURL_ = std::move(url);
  });
}

void OVConfigManager::fetchRemoteConfig(Completion completion) {
  configQueue_.async([weak = weak_from_this(), completion = std::move(completion)]() mutable {
    if (auto self = weak.lock()) self->fetchLocked(std::move(completion));
  });
}

void OVConfigManager::fetchLocked(Completion completion) {
  ORVANE_ASSERT_ON_QUEUE(configQueue_);
  KVLogUtils::info(kNetwork, "Starting remote config fetch");
  if (!remoteConfigURL_) {
    KVLogUtils::warning(kNetwork, "Remote config URL not set");
    complete(std::move(completion), false,
             configError(kErrorURLNotSet, "Remote config URL not set"));
    return;
  }
  KVLogUtils::debug(kNetwork, "Fetching from URL: %@", *remoteConfigURL_);
  auto shared = std::make_shared<Completion>(std::move(completion));
  auto weak = weak_from_this();
  KVNetworkUtils::GET(
      *remoteConfigURL_, Json{{"version", "1.0"}},
      [weak, shared](const KVNetworkResponse& response) {
        KVLogUtils::info(kNetwork, "Remote config response received, status: %ld",
                         response.statusCode);
        auto self = weak.lock();
        if (!self) return;
        self->configQueue_.async([weak, shared, response] {
          if (auto self = weak.lock()) {
            self->handleRemoteConfigResponseLocked(response, std::move(*shared));
          }
        });
      },
      [shared](const KVNetworkResponse& response) {
        KVLogUtils::error(
            kNetwork, "Remote config fetch failed: %@",
            response.error ? response.error->localizedDescription() : std::string("(null)"));
        complete(std::move(*shared), false, response.error);
      });
}

void OVConfigManager::handleRemoteConfigResponseLocked(const KVNetworkResponse& response,
                                                       Completion completion) {
  ORVANE_ASSERT_ON_QUEUE(configQueue_);
  KVLogUtils::debug(kGeneral, "Processing remote config response");
  if (!response.data || !response.data->is_object()) {
    KVLogUtils::error(kGeneral, "Invalid remote config format");
    complete(std::move(completion), false,
             configError(kErrorInvalidFormat, "Invalid config format"));
    return;
  }
  const Json& document = *response.data;
  KVLogUtils::info(kGeneral, "Remote config contains keys: %@", keysOf(document));
  remoteConfigData_ = document;
  mergeRemoteConfigWithLocalLocked(document);
  KVLogUtils::info(kGeneral, "Remote config merged successfully");
  complete(std::move(completion), true, std::nullopt);
}

void OVConfigManager::mergeRemoteConfigWithLocalLocked(const Json& remote) {
  ORVANE_ASSERT_ON_QUEUE(configQueue_);
  auto& config = currentAdConfig_;
  KVLogUtils::debug(kGeneral, "Merging remote config with local");
  if (auto units = KVJSONUtils::safeDictionaryFromDictionary(remote, "ad_unit_ids")) {
    KVLogUtils::debug(kGeneral, "Merging %lu remote ad unit IDs", units->size());
    config.adUnitIds = merged(config.adUnitIds, *units);
    KVLogUtils::info(kGeneral, "Updated adUnitIds count: %lu", config.adUnitIds.size());
  }
  if (auto platforms = KVJSONUtils::safeDictionaryFromDictionary(remote, "platform_configs")) {
    KVLogUtils::debug(kGeneral, "Merging platform configurations");
    config.platformConfigs = merged(config.platformConfigs, *platforms);
    KVLogUtils::info(kGeneral, "Updated platform configs count: %lu",
                     config.platformConfigs.size());
  }
  if (auto enabled = KVJSONUtils::safeArrayFromDictionary(remote, "enabled_platforms")) {
    KVLogUtils::debug(kGeneral, "Updating enabled platforms list");
    config.enabledPlatforms = strings(*enabled);
    KVLogUtils::info(kGeneral, "Enabled platforms: %@", joined(config.enabledPlatforms));
  }
  if (auto devices = KVJSONUtils::safeArrayFromDictionary(remote, "test_device_ids")) {
    KVLogUtils::debug(kGeneral, "Updating test device IDs");
    config.testDeviceIds = strings(*devices);
  }
  if (auto gdpr = flag(remote, "gdpr_enabled")) {
    config.gdprEnabled = *gdpr;
    KVLogUtils::info(kGeneral, "GDPR enabled: %@", *gdpr ? "YES" : "NO");
  }
  if (auto ccpa = flag(remote, "ccpa_enabled")) {
    config.ccpaEnabled = *ccpa;
    KVLogUtils::info(kGeneral, "CCPA enabled: %@", *ccpa ? "YES" : "NO");
  }
  KVLogUtils::info(kGeneral, "Config merge completed");
}

void OVConfigManager::setAutoUpdateEnabled(bool enabled, double interval) {
  KVLogUtils::info(kGeneral, "Setting auto update: %@ (interval: %.1fs)",
                   enabled ? "enabled" : "disabled", interval);
  configQueue_.async([weak = weak_from_this(), enabled, interval] {
    auto self = weak.lock();
    if (!self) return;
    if (enabled) {
      self->startAutoUpdateWithInterval(interval);
    } else {
      self->stopAutoUpdate();
    }
  });
}

void OVConfigManager::startAutoUpdateWithInterval(double interval) {
  stopAutoUpdate();
  KVLogUtils::debug(kGeneral, "Starting auto update timer with interval: %.1fs", interval);
  if (!std::isfinite(interval) || interval <= 0) {
    // A timer of no interval would fire without pause.
    KVLogUtils::warning(kGeneral, "Auto update interval must be positive: %.1fs", interval);
    return;
  }
  const auto period = std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(interval));
  mainQueue().async([weak = weak_from_this(), period] {
    auto self = weak.lock();
    if (!self) return;
    // Posted after the stop above, so this replaces whatever timer ran.
    self->refreshTimer_ = platform::dispatch::Timer::repeating(mainQueue(), period, [weak] {
      if (auto self = weak.lock()) self->performAutoUpdate();
    });
  });
}

void OVConfigManager::stopAutoUpdate() {
  mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->refreshTimer_.isActive()) return;
    KVLogUtils::debug(kGeneral, "Stopping auto update timer");
    self->refreshTimer_.cancel();
    self->refreshTimer_ = platform::dispatch::Timer();
  });
}

void OVConfigManager::performAutoUpdate() {
  KVLogUtils::debug(kGeneral, "Performing scheduled config update");
  fetchRemoteConfig();
}

bool OVConfigManager::validateConfig(const Json& config, std::optional<Error>* error) const {
  KVLogUtils::debug(kGeneral, "Validating configuration");
  if (!config.is_object()) {
    if (error) *error = configError(kErrorNotDictionary, "Config must be a valid NSDictionary");
    return false;
  }
  const Json rules = getConfigValidationRules();
  for (const auto& key : rules["required_keys"]) {
    const auto& name = key.get_ref<const std::string&>();
    if (!config.contains(name)) {
      if (error) *error = configError(kErrorMissingKey, "Missing required key: " + name);
      return false;
    }
  }
  KVLogUtils::debug(kGeneral, "Configuration validation passed");
  return true;
}

Json OVConfigManager::getConfigValidationRules() const {
  KVLogUtils::debug(kGeneral, "Getting configuration validation rules");
  return Json{{"required_keys", {"adUnitIds", "platformConfigs"}},
              {"optional_keys", {"debugMode", "refreshInterval", "fallbackConfig"}},
              {"type_validation",
               {{"adUnitIds", "NSDictionary"},
                {"debugMode", "NSNumber"},
                {"platformConfigs", "NSDictionary"},
                {"refreshInterval", "NSNumber"}}},
              {"value_constraints", {{"refreshInterval", {{"min", 30}, {"max", 3600}}}}}};
}

}  // namespace orvane
