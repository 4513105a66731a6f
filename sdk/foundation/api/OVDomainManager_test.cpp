#include "sdk/foundation/api/OVDomainManager.h"

#include <gtest/gtest.h>

#include "platform/base/ProcessInfo.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class OVDomainManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    platform::ProcessInfo::setEnvironment({{"ORVANE_API_BASE_URL", "https://api.example.test"}});
  }
  std::vector<std::string> lines() {
    env.runUntilIdle();
    return env.log().lines();
  }
  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(OVDomainManagerTest, EveryRoleIsTheApiServerInBothModes) {
  auto& manager = OVDomainManager::sharedManager();
  for (bool debug : {false, true}) {
    if (debug) manager.switchToDebug();
    for (int64_t type = 0; type <= 3; ++type) {
      EXPECT_EQ(manager.domainForType(type), "https://api.example.test");
    }
  }
}

TEST_F(OVDomainManagerTest, RoleNamesAndUnknownTypes) {
  EXPECT_EQ(OVDomainManager::stringForDomainType(0), "广告策略");
  EXPECT_EQ(OVDomainManager::stringForDomainType(1), "产品策略");
  EXPECT_EQ(OVDomainManager::stringForDomainType(2), "登录接口");
  EXPECT_EQ(OVDomainManager::stringForDomainType(3), "内购支付");
  EXPECT_EQ(OVDomainManager::stringForDomainType(4), "未知类型");

  EXPECT_EQ(OVDomainManager::sharedManager().domainForType(7), "https://api.example.test");
  EXPECT_TRUE(logged("[OVDomainManager] 未知的域名类型: 7"));
  EXPECT_TRUE(
      logged("[OVDomainManager] 获取域名 - 类型: 未知类型, 域名: https://api.example.test"));
}

TEST_F(OVDomainManagerTest, CreationAndSwitchesLogTheConfiguration) {
  auto& manager = OVDomainManager::sharedManager();
  EXPECT_FALSE(manager.isDebugMode());
  EXPECT_TRUE(logged("[OVDomainManager] 初始化为生产环境"));
  EXPECT_TRUE(logged("[OVDomainManager] 初始化域名管理器，当前环境: 生产环境"));
  EXPECT_TRUE(logged("[OVDomainManager] ========== 当前域名配置 (生产环境) ==========\n"));
  EXPECT_TRUE(logged("[OVDomainManager] 内购支付域名: https://api.example.test"));

  env.log().clear();
  manager.switchToProduction();
  EXPECT_TRUE(logged("[OVDomainManager] 当前已是生产环境，无需切换"));
  manager.switchToDebug();
  EXPECT_TRUE(manager.isDebugMode());
  EXPECT_TRUE(logged("[OVDomainManager] 已切换到测试环境"));
  EXPECT_TRUE(logged("[OVDomainManager] ========== 当前域名配置 (测试环境) ==========\n"));
  manager.switchToDebug();
  EXPECT_TRUE(logged("[OVDomainManager] 当前已是测试环境，无需切换"));
  manager.switchToProduction();
  EXPECT_FALSE(manager.isDebugMode());
  EXPECT_TRUE(logged("[OVDomainManager] 已切换到正式环境"));
}

}  // namespace
}  // namespace orvane
