#include "sdk/foundation/api/KVAPIConfig.h"

#include "platform/system/Bundle.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

std::string bundleShortVersion() {
  if (auto bundle = platform::Bundle::mainBundle()) {
    auto version = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (version && version->is_string() && !version->get<std::string>().empty()) {
      return version->get<std::string>();
    }
  }
  return "1.0.0";
}

}  // namespace

KVAPIConfig::KVAPIConfig() {
  values_.baseURL = DeploymentSettings::current().apiBaseURL;
  values_.sdkVersion = kSDKVersion;
  values_.defaultHeaders = Json{{"Content-Type", "application/json"},
                                {"Accept", "application/json"},
                                {"X-SDK-Version", kSDKVersion},
                                {"X-Platform", "iOS"}};
  values_.appVersion = bundleShortVersion();
}

KVAPIConfig& KVAPIConfig::sharedConfig() { return ref(); }

void KVAPIConfig::didCreate() {
  KVLogUtils::info(KVLogTagGeneral, "🔧 API配置初始化 - RELEASE环境，使用正式域名: %@", baseURL());
  KVLogUtils::info(KVLogTagGeneral, "📡 当前激活域名: %@", currentBaseURL());
  KVLogUtils::info(KVLogTagIAP, "💰 当前内购支付域名: %@", inAppPurchaseBaseURL());
}

KVAPIConfig::Values KVAPIConfig::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

bool KVAPIConfig::isDebugMode() const {
  std::lock_guard lock(mutex_);
  return values_.isDebugMode;
}

void KVAPIConfig::setDebugMode(bool debugMode) {
  std::lock_guard lock(mutex_);
  values_.isDebugMode = debugMode;
}

std::string KVAPIConfig::baseURL() const {
  std::lock_guard lock(mutex_);
  return values_.baseURL;
}

void KVAPIConfig::setBaseURL(const std::string& url) {
  std::lock_guard lock(mutex_);
  values_.baseURL = url;
}

std::optional<std::string> KVAPIConfig::debugBaseURL() const {
  std::lock_guard lock(mutex_);
  return values_.debugBaseURL;
}

void KVAPIConfig::setDebugBaseURL(const std::optional<std::string>& url) {
  std::lock_guard lock(mutex_);
  values_.debugBaseURL = url;
}

double KVAPIConfig::defaultTimeoutInterval() const {
  std::lock_guard lock(mutex_);
  return values_.defaultTimeoutInterval;
}

void KVAPIConfig::setDefaultTimeoutInterval(double seconds) {
  std::lock_guard lock(mutex_);
  values_.defaultTimeoutInterval = seconds;
}

int64_t KVAPIConfig::defaultRetryCount() const {
  std::lock_guard lock(mutex_);
  return values_.defaultRetryCount;
}

void KVAPIConfig::setDefaultRetryCount(int64_t count) {
  std::lock_guard lock(mutex_);
  values_.defaultRetryCount = count;
}

double KVAPIConfig::retryInterval() const {
  std::lock_guard lock(mutex_);
  return values_.retryInterval;
}

void KVAPIConfig::setRetryInterval(double seconds) {
  std::lock_guard lock(mutex_);
  values_.retryInterval = seconds;
}

Json KVAPIConfig::defaultHeaders() const {
  std::lock_guard lock(mutex_);
  return values_.defaultHeaders;
}

void KVAPIConfig::setDefaultHeaders(const Json& headers) {
  Json kept = Json::object();
  if (headers.is_object()) {
    for (const auto& [name, value] : headers.items()) {
      if (value.is_string()) kept[name] = value;
    }
  }
  std::lock_guard lock(mutex_);
  values_.defaultHeaders = std::move(kept);
}

std::optional<std::string> KVAPIConfig::appID() const {
  std::lock_guard lock(mutex_);
  return values_.appID;
}

void KVAPIConfig::setAppID(const std::optional<std::string>& appID) {
  std::lock_guard lock(mutex_);
  values_.appID = appID;
}

std::string KVAPIConfig::appVersion() const {
  std::lock_guard lock(mutex_);
  return values_.appVersion;
}

void KVAPIConfig::setAppVersion(const std::string& version) {
  std::lock_guard lock(mutex_);
  values_.appVersion = version;
}

std::string KVAPIConfig::currentBaseURL(const Values& values) {
  if (values.isDebugMode && values.debugBaseURL && !values.debugBaseURL->empty()) {
    return *values.debugBaseURL;
  }
  return values.baseURL;
}

std::string KVAPIConfig::currentBaseURL() const {
  std::lock_guard lock(mutex_);
  return currentBaseURL(values_);
}

void KVAPIConfig::configureProductionWithBaseURL(const std::string& baseURL,
                                                 const std::optional<std::string>& appID) {
  std::lock_guard lock(mutex_);
  values_.baseURL = baseURL;
  values_.appID = appID;
  addAppIDHeader(appID);
}

void KVAPIConfig::configureDebugWithBaseURL(const std::string& baseURL,
                                            const std::optional<std::string>& appID) {
  std::lock_guard lock(mutex_);
  values_.debugBaseURL = baseURL;
  values_.appID = appID;
  addAppIDHeader(appID);
}

void KVAPIConfig::addAppIDHeader(const std::optional<std::string>& appID) {
  if (appID) values_.defaultHeaders["X-App-ID"] = *appID;
}

void KVAPIConfig::switchToProduction() { setDebugMode(false); }

void KVAPIConfig::switchToDebug() { setDebugMode(true); }

}  // namespace orvane
