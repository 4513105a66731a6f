#include "sdk/foundation/api/LXHTTPServiceConfig.h"

#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

LXHTTPServiceConfig::LXHTTPServiceConfig(Key) {
  // Both environments start at the deployment's API server, the one that also serves payments.
  std::string apiBaseURL = DeploymentSettings::current().apiBaseURL;
  values_.productionBaseURL = apiBaseURL;
  values_.testBaseURL = apiBaseURL;
}

LXHTTPServiceConfig& LXHTTPServiceConfig::sharedConfig() { return ref(); }

LXHTTPServiceConfig::Values LXHTTPServiceConfig::values() const {
  return read([](const Values& v) { return v; });
}

void LXHTTPServiceConfig::configureWithProductionURL(
    const std::optional<std::string>& productionURL, const std::optional<std::string>& testURL,
    const std::optional<std::string>& signKey, const std::optional<std::string>& gameVersion,
    const std::optional<std::string>& sdkVersion) {
  bool logging = false;
  write([&](Values& v) {
    if (productionURL) v.productionBaseURL = *productionURL;
    if (testURL) v.testBaseURL = *testURL;
    if (signKey) v.signKey = *signKey;
    if (gameVersion) v.gameVersion = *gameVersion;
    if (sdkVersion) v.sdkVersion = *sdkVersion;
    logging = v.enableLogging;
  });
  if (logging) {
    KVLogUtils::info(
        KVLogTagNetwork,
        "[LXHTTPService] 配置完成 - 生产环境: %@, 测试环境: %@, 游戏版本: %@, SDK版本: %@",
        productionURL, testURL, gameVersion, sdkVersion);
  }
}

void LXHTTPServiceConfig::switchTo(int64_t environment, const char* line) {
  Values now;
  write([&](Values& v) {
    v.environment = environment;
    now = v;
  });
  if (now.enableLogging) KVLogUtils::info(KVLogTagNetwork, line, currentBaseURL(now));
}

void LXHTTPServiceConfig::switchToProduction() {
  switchTo(kEnvironmentProduction, "[LXHTTPService] 切换到生产环境: %@");
}

void LXHTTPServiceConfig::switchToTest() {
  switchTo(kEnvironmentTest, "[LXHTTPService] 切换到测试环境: %@");
}

std::string LXHTTPServiceConfig::currentBaseURL(const Values& values) {
  return values.environment == kEnvironmentTest ? values.testBaseURL : values.productionBaseURL;
}

std::string LXHTTPServiceConfig::currentBaseURL() const {
  return read([](const Values& v) { return currentBaseURL(v); });
}

std::string LXHTTPServiceConfig::environmentDescription(int64_t environment) {
  switch (environment) {
    case kEnvironmentProduction:
      return "生产环境";
    case kEnvironmentTest:
      return "测试环境";
    default:
      return "未知环境";
  }
}

std::string LXHTTPServiceConfig::currentEnvironmentDescription() const {
  return environmentDescription(environment());
}

int64_t LXHTTPServiceConfig::environment() const {
  return read([](const Values& v) { return v.environment; });
}
void LXHTTPServiceConfig::setEnvironment(int64_t environment) {
  write([&](Values& v) { v.environment = environment; });
}
std::string LXHTTPServiceConfig::productionBaseURL() const {
  return read([](const Values& v) { return v.productionBaseURL; });
}
void LXHTTPServiceConfig::setProductionBaseURL(const std::string& url) {
  write([&](Values& v) { v.productionBaseURL = url; });
}
std::string LXHTTPServiceConfig::testBaseURL() const {
  return read([](const Values& v) { return v.testBaseURL; });
}
void LXHTTPServiceConfig::setTestBaseURL(const std::string& url) {
  write([&](Values& v) { v.testBaseURL = url; });
}
std::string LXHTTPServiceConfig::signKey() const {
  return read([](const Values& v) { return v.signKey; });
}
void LXHTTPServiceConfig::setSignKey(const std::string& key) {
  write([&](Values& v) { v.signKey = key; });
}
bool LXHTTPServiceConfig::enableSignature() const {
  return read([](const Values& v) { return v.enableSignature; });
}
void LXHTTPServiceConfig::setEnableSignature(bool enable) {
  write([&](Values& v) { v.enableSignature = enable; });
}
std::string LXHTTPServiceConfig::gameVersion() const {
  return read([](const Values& v) { return v.gameVersion; });
}
void LXHTTPServiceConfig::setGameVersion(const std::string& version) {
  write([&](Values& v) { v.gameVersion = version; });
}
std::string LXHTTPServiceConfig::sdkVersion() const {
  return read([](const Values& v) { return v.sdkVersion; });
}
void LXHTTPServiceConfig::setSdkVersion(const std::string& version) {
  write([&](Values& v) { v.sdkVersion = version; });
}
std::string LXHTTPServiceConfig::timezone() const {
  return read([](const Values& v) { return v.timezone; });
}
void LXHTTPServiceConfig::setTimezone(const std::string& timezone) {
  write([&](Values& v) { v.timezone = timezone; });
}
double LXHTTPServiceConfig::timeoutInterval() const {
  return read([](const Values& v) { return v.timeoutInterval; });
}
void LXHTTPServiceConfig::setTimeoutInterval(double seconds) {
  write([&](Values& v) { v.timeoutInterval = seconds; });
}
bool LXHTTPServiceConfig::enableLogging() const {
  return read([](const Values& v) { return v.enableLogging; });
}
void LXHTTPServiceConfig::setEnableLogging(bool enable) {
  write([&](Values& v) { v.enableLogging = enable; });
}
int64_t LXHTTPServiceConfig::maxRetryCount() const {
  return read([](const Values& v) { return v.maxRetryCount; });
}
void LXHTTPServiceConfig::setMaxRetryCount(int64_t count) {
  write([&](Values& v) { v.maxRetryCount = count; });
}

}  // namespace orvane
