#include "sdk/foundation/api/KVAPIManager.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Description.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/format.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/byname/KVLoginServiceByName.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

using platform::UserDefaults;
using Info = KVPersistedLoginInfo;

namespace {

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

Error makeError(int64_t code, const std::string& message) {
  return Error::withDescription(KVAPIManager::kErrorDomain, code, message);
}

}  // namespace

KVAPIManager::KVAPIManager(Key) {
  KVLogUtils::info(KVLogTagSDKInit, "Creating KVAPIManager instance");
  KVLogUtils::debug(KVLogTagSDKInit, "Setting up API manager components");
  KVAPIConfig::sharedConfig();
  KVLogUtils::debug(KVLogTagSDKInit, "API config instance created");
  // The login service belongs to the account area; it is looked up by name when a login starts.
  KVLogUtils::debug(KVLogTagSDKInit, "Login service instance created");
  KVLogUtils::info(KVLogTagSDKInit, "API manager setup completed");
}

KVAPIManager& KVAPIManager::sharedManager() { return ref(); }

std::shared_ptr<KVAPIConfig> KVAPIManager::config() const {
  {
    std::lock_guard lock(configMutex_);
    if (apiConfig_) return apiConfig_;
  }
  return KVAPIConfig::shared();
}

// Stored state.

std::optional<std::string> KVAPIManager::getCurrentUserUUID() const {
  auto stored = nonEmpty(UserDefaults::standardUserDefaults().stringForKey(Info::kUserUUIDKey));
  if (stored) {
    KVLogUtils::verbose(KVLogTagGeneral, "Current user UUID from login response: %@", stored);
    return stored;
  }
  if (auto keychain = nonEmpty(KVKeychainUUIDManager::getLoginUUIDFromKeychain())) {
    if (KVLogUtils::wouldLog(KVLogLevelVerbose)) {
      KVLogUtils::verbose(KVLogTagGeneral, "Current user UUID from keychain: %@",
                          KVLogUtils::tokenFingerprintForLogging(keychain));
    }
    return keychain;
  }
  KVLogUtils::verbose(KVLogTagGeneral, "No UUID found in both login response and keychain");
  return std::nullopt;
}

std::optional<std::string> KVAPIManager::getUserRegisterTimestamp() const {
  auto stamp = UserDefaults::standardUserDefaults().stringForKey(Info::kRegisterTimestampKey);
  if (stamp && !stamp->empty()) {
    KVLogUtils::verbose(KVLogTagGeneral, "Retrieved register timestamp: %@", stamp);
  }
  return stamp;
}

std::optional<std::string> KVAPIManager::getAccessToken() const {
  auto token = Info::readAccessToken();
  if (token) KVLogUtils::verbose(KVLogTagGeneral, "Retrieved access token");
  return token;
}

bool KVAPIManager::isUserLoggedIn() const {
  if (KVKeychainUUIDManager::hasLoginUUID()) {
    KVLogUtils::verbose(KVLogTagGeneral,
                        "User login status check: Logged in (keychain UUID found)");
    return true;
  }
  auto& defaults = UserDefaults::standardUserDefaults();
  bool loggedIn = nonEmpty(defaults.stringForKey(Info::kUserUUIDKey)).has_value() &&
                  defaults.objectForKey(Info::kLoginTimestampKey).has_value();
  KVLogUtils::verbose(KVLogTagGeneral, "User login status check: %@",
                      loggedIn ? "Logged in (UserDefaults)" : "Not logged in");
  return loggedIn;
}

std::string KVAPIManager::getLoginStatusDescription() const {
  if (!isUserLoggedIn()) return "未登录";
  return format("已登录 (UUID: %@)", getCurrentUserUUID());
}

Json KVAPIManager::getUserLoginInfo() const {
  if (!isUserLoggedIn()) return Json();
  auto& defaults = UserDefaults::standardUserDefaults();
  Json info = Json::object();
  if (auto uuid = defaults.objectForKey(Info::kUserUUIDKey)) info[Info::kUserUUIDKey] = *uuid;
  if (auto stamp = defaults.objectForKey(Info::kLoginTimestampKey); stamp && stamp->is_number()) {
    info[Info::kLoginTimestampKey] = *stamp;
    auto millis = static_cast<int64_t>(stamp->get<double>() * 1000.0);
    info["loginDateString"] = platform::DateFormat::format(millis, "yyyy-MM-dd HH:mm:ss");
  }
  info["loginStatus"] = true;
  return info;
}

Json KVAPIManager::getEnvironmentInfo() const {
  auto settings = config()->values();
  std::string baseURL = KVAPIConfig::currentBaseURL(settings);
  bool loggedIn = isUserLoggedIn();
  Json info = {{"sdkVersion", getSDKVersion()},
               {"isDebugMode", settings.isDebugMode},
               {"currentBaseURL", baseURL.empty() ? "Not configured" : baseURL},
               {"isInitialized", isInitialized()},
               {"isNetworkAvailable", isNetworkAvailable()},
               {"isUserLoggedIn", loggedIn}};
  if (loggedIn) info["currentUserUUID"] = getCurrentUserUUID().value_or("Unknown");
  return info;
}

std::string KVAPIManager::description() const {
  auto current = config();
  return format("<%@: %p> initialized:%@ debugMode:%@ baseURL:%@", "KVAPIManager",
                static_cast<const void*>(this), yesNo(isInitialized()),
                yesNo(current->isDebugMode()), current->currentBaseURL());
}

// The refresh gate.

void KVAPIManager::beginRefreshingLoginTokenWithSource(const std::optional<std::string>& source) {
  refreshingLoginToken_.store(true);
  KVLogUtils::info(KVLogTagGeneral, "[LoginRefreshGate] begin source=%@",
                   source.value_or("unknown"));
}

void KVAPIManager::endRefreshingLoginTokenWithSource(const std::optional<std::string>& source) {
  refreshingLoginToken_.store(false);
  KVLogUtils::info(KVLogTagGeneral, "[LoginRefreshGate] end source=%@", source.value_or("unknown"));
}

// Logout.

void KVAPIManager::logout() {
  KVLogUtils::info(KVLogTagAPI, "User logout initiated");
  clearLoginInfo();
  postLoginStatusChangeNotification(false, std::nullopt);
  KVLogUtils::info(KVLogTagAPI, "User logout completed");
}

void KVAPIManager::clearLoginInfo() {
  auto& defaults = UserDefaults::standardUserDefaults();
  for (const char* key :
       {Info::kUserUUIDKey, Info::kLoginTimestampKey, Info::kLoginErrorKey, Info::kOpenIdKey}) {
    defaults.removeObjectForKey(key);
  }
  Info::deleteAccessToken();
  defaults.synchronize();
  KVLogUtils::info(KVLogTagAPI, "Login info cleared");
}

void KVAPIManager::postLoginStatusChangeNotification(bool loggedIn,
                                                     const std::optional<Error>& error) {
  Json userInfo = {{"loginStatus", loggedIn}};
  if (loggedIn) {
    if (auto uuid = getCurrentUserUUID()) userInfo[Info::kUserUUIDKey] = *uuid;
    userInfo[Info::kLoginTimestampKey] = platform::Clock::nowSeconds();
  }
  if (error) userInfo[Info::kLoginErrorKey] = error->toDictionary();
  platform::NotificationCenter::defaultCenter().post(kLoginStatusDidChangeNotification, this,
                                                     userInfo);
  KVLogUtils::debug(KVLogTagAPI, "Login status change notification posted: %@",
                    loggedIn ? "Logged in" : "Logged out");
}

void KVAPIManager::checkAndRefreshLoginWithCompletion(const Completion& completion) {
  KVLogUtils::info(KVLogTagGeneral, "Checking and refreshing login status");
  std::optional<Error> error;
  if (isUserLoggedIn()) {
    // Nothing here can obtain a new token; answering success would claim one.
    KVLogUtils::warning(KVLogTagGeneral, "Login status refresh is not supported");
    error = makeError(KVAPIManagerErrorRefreshUnsupported, "不支持刷新登录状态");
  } else {
    KVLogUtils::info(KVLogTagGeneral, "User not logged in, refresh not needed");
    error = makeError(KVAPIManagerErrorNotLoggedIn, "用户未登录");
  }
  if (completion) completion(false, error);
}

std::string KVAPIManager::sdkVersion() const {
  std::string version = getSDKVersion();
  KVLogUtils::verbose(KVLogTagGeneral, "SDK version requested: %@", version);
  return version;
}

bool KVAPIManager::isNetworkAvailable() const {
  KVLogUtils::verbose(KVLogTagNetwork, "Network availability check: %@", "Available");
  return true;
}

// Configuration.

std::shared_ptr<KVAPIConfig> KVAPIManager::currentConfig() const {
  KVLogUtils::verbose(KVLogTagGeneral, "Retrieving current API config");
  return config();
}

bool KVAPIManager::isConfigured() const {
  bool configured = isInitialized();
  KVLogUtils::verbose(KVLogTagGeneral, "API manager configuration status: %@", yesNo(configured));
  return configured;
}

void KVAPIManager::configureWithBaseURL(const std::string& baseURL, const std::string& appID) {
  KVLogUtils::info(KVLogTagSDKInit, "Configuring API manager with simple parameters");
  configureWithBaseURL(baseURL, std::nullopt, appID, false);
}

void KVAPIManager::configureWithBaseURL(const std::optional<std::string>& baseURL,
                                        const std::optional<std::string>& debugBaseURL,
                                        const std::optional<std::string>& appID, bool isDebugMode) {
  KVLogUtils::info(KVLogTagSDKInit, "=== API Manager Configuration Start ===");
  KVLogUtils::info(KVLogTagSDKInit, "Production URL: %@", baseURL);
  KVLogUtils::info(KVLogTagSDKInit, "Debug URL: %@", debugBaseURL.value_or("None"));
  KVLogUtils::info(KVLogTagSDKInit, "App ID: %@", appID);
  KVLogUtils::info(KVLogTagSDKInit, "Debug Mode: %@", yesNo(isDebugMode));

  if (!baseURL || baseURL->empty()) {
    KVLogUtils::error(KVLogTagSDKInit, "Invalid base URL provided");
    return;
  }
  if (!appID || appID->empty()) {
    KVLogUtils::error(KVLogTagSDKInit, "Invalid app ID provided");
    return;
  }

  auto current = config();
  KVLogUtils::debug(KVLogTagSDKInit, "Configuring production environment");
  current->configureProductionWithBaseURL(*baseURL, appID);
  if (debugBaseURL) {
    KVLogUtils::debug(KVLogTagSDKInit, "Configuring debug environment");
    current->configureDebugWithBaseURL(*debugBaseURL, appID);
  }
  if (isDebugMode) {
    KVLogUtils::debug(KVLogTagSDKInit, "Switching to debug environment");
    current->switchToDebug();
  } else {
    KVLogUtils::debug(KVLogTagSDKInit, "Using production environment");
    current->switchToProduction();
  }

  configureNetworkUtils();
  initialized_.store(true);
  KVLogUtils::info(KVLogTagSDKInit, "=== API Manager Configuration Complete ===");
  KVLogUtils::info(KVLogTagSDKInit, "Current environment: %@", current->currentBaseURL());
}

void KVAPIManager::configureWithConfig(const std::shared_ptr<KVAPIConfig>& config) {
  KVLogUtils::info(KVLogTagSDKInit, "Configuring API manager with config object");
  if (!config) {
    KVLogUtils::error(KVLogTagSDKInit, "Cannot configure - config object is nil");
    return;
  }
  {
    std::lock_guard lock(configMutex_);
    apiConfig_ = config;
  }
  configureNetworkUtils();
  initialized_.store(true);
  KVLogUtils::info(KVLogTagSDKInit, "API manager configured with external config - URL: %@",
                   config->currentBaseURL());
}

void KVAPIManager::configureNetworkUtils() {
  KVLogUtils::debug(KVLogTagNetwork, "Configuring network utilities");
  auto settings = config()->values();
  auto network = KVNetworkConfig::defaultConfig();
  network.baseURL = KVAPIConfig::currentBaseURL(settings);
  network.timeoutInterval = settings.defaultTimeoutInterval;
  network.maxRetryCount = settings.defaultRetryCount;
  network.retryInterval = settings.retryInterval;
  network.defaultHeaders = settings.defaultHeaders;
  KVLogUtils::verbose(KVLogTagNetwork, "Network config - URL: %@, Timeout: %.1fs, Retry: %ld",
                      network.baseURL, network.timeoutInterval, network.maxRetryCount);
  if (settings.isDebugMode) {
    KVLogUtils::debug(KVLogTagNetwork, "Debug mode enabled - enhancing network logging");
    network.enableLogging = true;
    if (network.timeoutInterval < 60) network.timeoutInterval = 60;
  } else {
    KVLogUtils::debug(KVLogTagNetwork, "Production mode - minimal network logging");
    network.enableLogging = false;
  }
  KVNetworkUtils::initWithConfig(network);
  KVLogUtils::info(KVLogTagNetwork, "Network utilities configured successfully");
}

void KVAPIManager::switchEnvironment(bool debug) {
  KVLogUtils::info(KVLogTagGeneral, debug ? "Switching to debug environment"
                                          : "Switching to production environment");
  if (!isInitialized()) {
    KVLogUtils::error(KVLogTagGeneral, "Cannot switch environment - API manager not initialized");
    return;
  }
  auto current = config();
  std::string before = current->currentBaseURL();
  if (debug) {
    current->switchToDebug();
  } else {
    current->switchToProduction();
  }
  configureNetworkUtils();
  KVLogUtils::info(KVLogTagGeneral, "Environment switched: %@ -> %@", before,
                   current->currentBaseURL());
}

void KVAPIManager::switchToProduction() { switchEnvironment(false); }

void KVAPIManager::switchToDebug() { switchEnvironment(true); }

void KVAPIManager::setRequestTimeout(double seconds) {
  KVLogUtils::info(KVLogTagNetwork, "Setting request timeout: %.1f seconds", seconds);
  config()->setDefaultTimeoutInterval(seconds);
  configureNetworkUtils();
}

void KVAPIManager::setMaxRetryCount(int64_t count) {
  KVLogUtils::info(KVLogTagNetwork, "Setting max retry count: %ld", count);
  config()->setDefaultRetryCount(count);
  configureNetworkUtils();
}

void KVAPIManager::setDefaultHeaders(const Json& headers) {
  Json names = Json::array();
  if (headers.is_object()) {
    for (auto it = headers.begin(); it != headers.end(); ++it) names.push_back(it.key());
  }
  // Header values may carry credentials: only their names are logged.
  KVLogUtils::info(KVLogTagNetwork, "Setting default headers: %@", names);
  config()->setDefaultHeaders(headers);
  configureNetworkUtils();
}

// Own login.

void KVAPIManager::loginWithAppId(const std::string& appId, const std::string& /*iosUuid*/,
                                  const std::string& countryCode, const LoginSuccess& success,
                                  LoginFailure failure) {
  KVLogUtils::info(KVLogTagAPI, "Starting user login process");
  auto fail = [&](int64_t code, const std::string& message) {
    if (failure) failure(makeError(code, message));
  };
  if (!isInitialized()) {
    KVLogUtils::error(KVLogTagAdClick, "Login failed: API manager not initialized");
    fail(KVAPIManagerErrorNotInitialized, "API管理器未初始化");
    return;
  }
  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  if (!uuid) {
    KVLogUtils::error(KVLogTagAPI, "Login failed: login identity unavailable");
    fail(KVAPIManagerErrorIdentityUnavailable, "登录设备标识暂不可用");
    return;
  }
  KVLogUtils::info(KVLogTagAPI, "Using keychain UUID for login: %@",
                   KVLogUtils::tokenFingerprintForLogging(uuid));

  auto service = platform::ClassRegistry::instance<KVLoginServiceByName>("KVLoginService");
  if (!service) {
    KVLogUtils::error(KVLogTagAPI, "Login failed: login service unavailable");
    fail(KVAPIManagerErrorNoLoginService, "登录服务不可用");
    return;
  }

  std::weak_ptr<KVAPIManager> weak = weak_from_this();
  service->loginWithAppId(
      appId, *uuid, countryCode,
      [weak, success, failure](const Json& response) {
        if (auto self = weak.lock()) self->handleLoginResponse(response, success, failure);
      },
      [weak, failure](const Error& error) {
        auto self = weak.lock();
        if (!self) return;
        KVLogUtils::error(KVLogTagAPI, "Login failed: %@", error.description());
        self->postLoginStatusChangeNotification(false, error);
        if (failure) failure(error);
      });
}

void KVAPIManager::handleLoginResponse(const Json& response, const LoginSuccess& success,
                                       const LoginFailure& failure) {
  int64_t code = KVJSONUtils::safeIntegerFromDictionary(response, "code");
  auto message = KVJSONUtils::safeStringFromDictionary(response, "message");
  KVLogUtils::info(KVLogTagAPI, "Login response received: code=%ld, message=%@", code, message);

  if (code == 200 || code == 0) {
    auto data = KVJSONUtils::safeDictionaryFromDictionary(response, "data");
    if (data) saveLoginInfo(*data);
    postLoginStatusChangeNotification(true, std::nullopt);
    Json result = {{"code", code}, {"message", message.value_or("")}};
    if (data) {
      Json summary = {{"uuid", KVJSONUtils::textMember(*data, "uuid").value_or("")},
                      {"reg_ts", KVJSONUtils::textMember(*data, "reg_ts").value_or("")}};
      if (auto device = nonEmpty(KVJSONUtils::textMember(*data, "device_uuid")))
        summary["device_uuid"] = *device;
      result["data"] = std::move(summary);
    }
    if (success) success(result);
    return;
  }

  Error error = makeError(code, message && !message->empty() ? *message : "登录失败");
  KVLogUtils::warning(KVLogTagAPI, "Login returned business code: %ld", code);
  postLoginStatusChangeNotification(false, error);
  if (failure) failure(error);
}

void KVAPIManager::saveLoginInfo(const Json& data) {
  if (!data.is_object()) {
    KVLogUtils::warning(KVLogTagAPI, "Cannot save login info: data is nil");
    return;
  }
  auto& defaults = UserDefaults::standardUserDefaults();
  auto uuid = KVJSONUtils::textMember(data, "uuid");
  if (uuid) {
    defaults.setString(*uuid, Info::kUserUUIDKey);
  } else {
    defaults.removeObjectForKey(Info::kUserUUIDKey);
  }
  defaults.setDouble(platform::Clock::nowSeconds(), Info::kLoginTimestampKey);

  auto registered = nonEmpty(KVJSONUtils::textMember(data, "reg_ts"));
  if (!registered) registered = nonEmpty(KVJSONUtils::textMember(data, "reg_time"));
  if (registered) defaults.setString(*registered, Info::kRegisterTimestampKey);

  if (auto token = nonEmpty(KVJSONUtils::textMember(data, "access_token"))) {
    if (!Info::saveAccessToken(*token)) {
      KVLogUtils::error(KVLogTagAPI, "Cannot save access token: %@",
                        KVLogUtils::tokenFingerprintForLogging(token));
    }
  }
  if (auto device = nonEmpty(KVJSONUtils::textMember(data, "device_uuid"))) {
    defaults.setString(*device, Info::kDeviceUuidKey);
    // The player profile belongs to the analytics area, reached by name.
    platform::ClassRegistry::shared().call("OVUserProfileManager",
                                           "-handleLoginDeviceUUIDUpdate:", {Json(*device)});
  }
  defaults.synchronize();
  KVLogUtils::info(KVLogTagAPI, "Login info saved for user: %@", uuid);
}

}  // namespace orvane
