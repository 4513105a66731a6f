#include "sdk/foundation/startup/KVUtilsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "platform/system/HostInfo.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class KVUtilsManagerTest : public test::OrvaneTest {
 protected:
  std::vector<std::string> lines() {
    env.runUntilIdle();
    return env.log().lines();
  }

  // Index of the first line holding `fragment` at or after `from`; -1 when there is none.
  static long find(const std::vector<std::string>& lines, const std::string& fragment,
                   long from = 0) {
    for (long i = from; i < static_cast<long>(lines.size()); ++i) {
      if (lines[i].find(fragment) != std::string::npos) return i;
    }
    return -1;
  }

  void writeInfoPlist() {
    const fs::path bundle = env.dataDirectory() / "Game.app";
    ASSERT_TRUE(platform::Files::writeAtomically(
        bundle / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleName</key><string>拼图</string>"
        "<key>CFBundleShortVersionString</key><string>2.3</string>"
        "<key>CFBundleVersion</key><string>45</string>"
        "<key>CFBundleIdentifier</key><string>com.orvane.puzzle</string>"
        "</dict></plist>"));
    platform::Bundle::setMainBundlePath(bundle);
  }
};

TEST_F(KVUtilsManagerTest, StartUpLeavesTheLoggerAtWarning) {
  KVLogUtils::setLogLevel(KVLogLevelVerbose);
  KVUtilsManager::initializeUtils();

  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelWarning);
  const fs::path logs = platform::Files::documentsDirectory() / "KVLogs";
  EXPECT_EQ(KVLogUtils::currentConfig()->logDirectory(), logs.string());
  EXPECT_FALSE(fs::exists(logs));
  const KVNetworkConfig network = KVNetworkUtils::currentConfig();
  EXPECT_EQ(network.timeoutInterval, 15.0);
  EXPECT_FALSE(network.enableLogging);

  const auto startUp = lines();
  for (const char* silent : {"使用Release环境配置", "OrvaneSDK 初始化", "SDK版本", "设备信息",
                             "KVUtilsManager 初始化完成"}) {
    EXPECT_EQ(find(startUp, silent), -1) << silent;
  }

  // A caller's own settings bring the banner out; the network settings stay as they were.
  auto custom = KVLogConfig::defaultConfig();
  KVUtilsManager::initializeWithCustomConfig(custom);
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelInfo);
  EXPECT_EQ(KVNetworkUtils::currentConfig().timeoutInterval, 15.0);
  const auto banner = lines();
  long at = 0;
  for (const std::string& line :
       {std::string("========== OrvaneSDK 初始化 =========="), std::string("SDK版本: 1.0.0"),
        "构建时间: " + KVUtilsManager::buildDate() + " " + KVUtilsManager::buildTime(),
        std::string("设备信息: {\"uuid\":"), std::string("应用信息:"),
        std::string("  应用名称: Unknown"), std::string("  应用版本: Unknown(Unknown)"),
        std::string("  Bundle ID: Unknown"), std::string(44, '='),
        std::string("KVUtilsManager 使用自定义配置初始化完成")}) {
    at = find(banner, line, at);
    EXPECT_GE(at, 0) << line;
    if (at < 0) break;
  }
  EXPECT_EQ(KVUtilsManager::buildDate().size(), 11u);
  EXPECT_EQ(KVUtilsManager::buildTime().size(), 8u);
}

TEST_F(KVUtilsManagerTest, DiagnosticsExportAndSave) {
  writeInfoPlist();
  platform::HostInfo::Sandbox::setMemory(4096ull * 1000, 250);
  const uint64_t available = 250 * platform::HostInfo::pageSize();
  KVUtilsManager::setConfigValue(Json("eu"), "region");
  KVUtilsManager::setConfigValue(Json(3), "tier");
  KVUtilsManager::setConfigValue(std::nullopt, "tier");

  auto text = KVUtilsManager::exportDiagnosticInfo();
  ASSERT_TRUE(text);
  const Json parsed = Json::parse(*text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"sdk_info", "device_info", "app_info", "memory_info",
                                            "log_info", "global_config", "timestamp"}));
  EXPECT_EQ(parsed["sdk_info"]["version"], "1.0.0");
  EXPECT_EQ(parsed["sdk_info"]["build_date"], KVUtilsManager::buildDate());
  EXPECT_EQ(parsed["app_info"], (Json{{"name", "拼图"},
                                      {"version", "2.3"},
                                      {"build", "45"},
                                      {"bundle_id", "com.orvane.puzzle"}}));
  EXPECT_EQ(parsed["device_info"]["app_version"], "2.3(45)");
  EXPECT_EQ(parsed["memory_info"]["total"], 4096000u);
  EXPECT_EQ(parsed["memory_info"]["available"], available);
  EXPECT_DOUBLE_EQ(parsed["memory_info"]["used_percentage"].get<double>(),
                   (4096000.0 - static_cast<double>(available)) * 100 / 4096000.0);
  EXPECT_EQ(parsed["log_info"]["current_level"], KVLogUtils::currentLogLevel());
  EXPECT_EQ(parsed["global_config"], (Json{{"region", "eu"}}));
  EXPECT_EQ(parsed["timestamp"], "2026-01-01T00:00:00.000Z");
  EXPECT_NE(text->find("\n  \"sdk_info\": {"), std::string::npos) << "pretty-printed";
  EXPECT_NE(find(lines(), "诊断信息导出成功，大小: "), -1);

  const fs::path path = env.dataDirectory() / "Documents" / "diagnostics.json";
  EXPECT_TRUE(KVUtilsManager::saveDiagnosticInfoToFile(path.string()));
  auto saved = platform::Files::readFile(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(Json::parse(*saved)["app_info"], parsed["app_info"]);
  EXPECT_NE(find(lines(), "诊断信息已保存到: " + path.string()), -1);

  // A folder that cannot be made: the save fails after its ERROR line.
  const fs::path blocked = env.dataDirectory() / "Documents" / "diagnostics.json" / "x.json";
  EXPECT_FALSE(KVUtilsManager::saveDiagnosticInfoToFile(blocked.string()));
  EXPECT_NE(find(lines(), "保存诊断信息失败: "), -1);
  EXPECT_FALSE(KVUtilsManager::saveDiagnosticInfoToFile("relative/diagnostics.json"));
}

TEST_F(KVUtilsManagerTest, MemoryFiguresThatJSONCannotHold) {
  // More free memory than there is: a negative share, not a wrapped-round one.
  platform::HostInfo::Sandbox::setMemory(1, 1);
  auto text = KVUtilsManager::exportDiagnosticInfo();
  ASSERT_TRUE(text);
  EXPECT_LT(Json::parse(*text)["memory_info"]["used_percentage"].get<double>(), 0);

  // No total: the share is not a number, and the export refuses it.
  platform::HostInfo::Sandbox::setMemory(0, 0);
  env.runUntilIdle();
  env.log().clear();
  EXPECT_FALSE(KVUtilsManager::exportDiagnosticInfo());
  const fs::path path = env.dataDirectory() / "diagnostics.json";
  EXPECT_FALSE(KVUtilsManager::saveDiagnosticInfoToFile(path.string()));
  EXPECT_FALSE(fs::exists(path));
  const auto logged = lines();
  EXPECT_NE(find(logged, "导出诊断信息失败: Error Domain=KVUtilsManager"), -1);
  EXPECT_EQ(find(logged, "保存诊断信息失败"), -1);
}

TEST_F(KVUtilsManagerTest, ConcurrentConfigChangesKeepEveryKey) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [i] { KVUtilsManager::setConfigValue(Json(i), "key" + std::to_string(i)); });
  }
  for (auto& thread : threads) thread.join();
  auto config = KVUtilsManager::globalConfig();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->size(), 8u);
  EXPECT_EQ(KVUtilsManager::configValueForKey("key5"), Json(5));
}

}  // namespace
}  // namespace orvane
