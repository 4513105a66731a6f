#include "sdk/foundation/api/OVDomainManager.h"

#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

OVDomainManager& OVDomainManager::sharedManager() { return ref(); }

void OVDomainManager::didCreate() {
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 初始化为生产环境");
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 初始化域名管理器，当前环境: %@",
                   currentEnvironmentDescription());
  logCurrentDomainConfiguration();
}

std::string OVDomainManager::stringForDomainType(int64_t type) {
  switch (type) {
    case OVDomainTypeAdStrategy:
      return "广告策略";
    case OVDomainTypeProductStrategy:
      return "产品策略";
    case OVDomainTypeLogin:
      return "登录接口";
    case OVDomainTypeInAppPurchase:
      return "内购支付";
    default:
      return "未知类型";
  }
}

std::string OVDomainManager::domainForType(int64_t type) const {
  if (type < OVDomainTypeAdStrategy || type > OVDomainTypeInAppPurchase) {
    KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 未知的域名类型: %ld", type);
  }
  std::string domain = DeploymentSettings::current().apiBaseURL;
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 获取域名 - 类型: %@, 域名: %@",
                   stringForDomainType(type), domain);
  return domain;
}

void OVDomainManager::switchToProduction() {
  bool wasDebug = true;
  if (debugMode_.compare_exchange_strong(wasDebug, false)) {
    KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 已切换到正式环境");
    logCurrentDomainConfiguration();
  } else {
    KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 当前已是生产环境，无需切换");
  }
}

void OVDomainManager::switchToDebug() {
  bool wasDebug = false;
  if (debugMode_.compare_exchange_strong(wasDebug, true)) {
    KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 已切换到测试环境");
    logCurrentDomainConfiguration();
  } else {
    KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 当前已是测试环境，无需切换");
  }
}

std::string OVDomainManager::currentEnvironmentDescription() const {
  return isDebugMode() ? "测试环境" : "生产环境";
}

void OVDomainManager::logCurrentDomainConfiguration() const {
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] ========== 当前域名配置 (%@) ==========\n",
                   currentEnvironmentDescription());
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 广告策略域名: %@",
                   domainForType(OVDomainTypeAdStrategy));
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 产品策略域名: %@",
                   domainForType(OVDomainTypeProductStrategy));
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 登录接口域名: %@",
                   domainForType(OVDomainTypeLogin));
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] 内购支付域名: %@",
                   domainForType(OVDomainTypeInAppPurchase));
  KVLogUtils::info(KVLogTagGeneral, "[OVDomainManager] =======================================\n");
}

}  // namespace orvane
