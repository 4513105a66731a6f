#include "sdk/foundation/startup/AppInfoViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewTree.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/support/BundleTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::ui::TouchSandbox;
using platform::ui::ViewTree;

class AppInfoViewControllerTest : public platform::ui::test::UITest {
 protected:
  void SetUp() override {
    const auto folder = env.dataDirectory() / "bundle";
    test::installMainBundle(folder, {{"CFBundleName", "Orvane"},
                                     {"CFBundleIdentifier", "com.orvane.quest"},
                                     {"CFBundleShortVersionString", "2.4.1"},
                                     {"CFBundleVersion", "241"}});
    const Json document = {
        {"app_name", "Orvane Quest"},
        {"package_name", "com.orvane.quest"},
        {"sdk_version", "3.1.4"},
        {"AppstoreId", "1234567"},
        {"ad_config", {{"IS_AppKey", "is-app-key-12345678"}, {"Max_AppKey", "short"}}},
        {"IAP_Config",
         {{"consumableIds", {{{"productId", "coins.100"}, {"dollar_price", "0.99"}}}},
          {"subscribeIds", {{{"productId", "vip.month"}, {"dollar_price", "4.99"}}}}}},
    };
    std::ofstream(folder / "sdk_config_mediation.json", std::ios::trunc) << document.dump();
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfig());
  }

  std::shared_ptr<AppInfoViewController> shown() {
    auto screen = std::make_shared<AppInfoViewController>();
    window = show(screen);
    return screen;
  }

  bool hasRow(const std::shared_ptr<AppInfoViewController>& screen, const std::string& text) {
    const auto& rows = screen->rowTexts();
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  }

  std::shared_ptr<platform::ui::Window> window;
};

TEST_F(AppInfoViewControllerTest, KeysShowOnlyTheirLengthAndAtMostTheirLastFourCharacters) {
  struct Case {
    std::optional<std::string> key;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "未设置"},     {"", "未设置"},
      {"short", "**** (5)"},        {"seven77", "**** (7)"},
      {"eight888", "****t888 (8)"}, {"is-app-key-12345678", "****5678 (19)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppInfoViewController::maskedKey(c.key), c.shown) << c.key.value_or("none");
  }
}

TEST_F(AppInfoViewControllerTest, TheScreenListsTheConfigurationFactsKeysAndProducts) {
  auto screen = shown();
  EXPECT_EQ(screen->title(), "应用信息");
  for (const char* row :
       {"配置", "应用名称: Orvane Quest", "包名: com.orvane.quest", "SDK版本: 3.1.4",
        "SDK应用ID: 未设置", "App Store ID: 1234567", "CFBundleName: Orvane",
        "CFBundleIdentifier: com.orvane.quest", "CFBundleShortVersionString: 2.4.1",
        "CFBundleVersion: 241", "IronSource AppKey: ****5678 (19)", "MAX AppKey: **** (5)",
        "MAX Review Key: 未设置", "coins.100 (消耗型) $0.99", "vip.month (订阅) $4.99"}) {
    EXPECT_TRUE(hasRow(screen, row)) << row;
    EXPECT_TRUE(ViewTree::findText(row)) << row;
  }
  const std::string dump = ViewTree::dumpWindows();
  EXPECT_EQ(dump.find("is-app-key-12345678"), std::string::npos) << "never the whole key";
  EXPECT_FALSE(hasRow(screen, "无"));
}

TEST_F(AppInfoViewControllerTest, TheBuyRowAsksTheFacadeByName) {
  std::vector<std::string> bought;
  platform::ClassRegistry::shared().registerClass(
      "OrvaneSDKPublic", {{"-launchInAppPurchase:", [&](const std::vector<Json>& args) -> Json {
                             bought.push_back(args.at(0).get<std::string>());
                             return nullptr;
                           }}});
  shown();
  ASSERT_TRUE(TouchSandbox::tapIdentifier("buy.vip.month"));
  ASSERT_TRUE(TouchSandbox::tapIdentifier("buy.coins.100"));
  EXPECT_EQ(bought, (std::vector<std::string>{"vip.month", "coins.100"}));
}

TEST_F(AppInfoViewControllerTest, WithoutTheFacadeABuyOnlyLogs) {
  shown();
  ASSERT_TRUE(TouchSandbox::tapIdentifier("buy.coins.100"));
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AppInfoViewController] OrvaneSDKPublic 不可用，无法购买"));
}

TEST_F(AppInfoViewControllerTest, WithoutProductsTheSectionSaysSo) {
  const auto folder = env.dataDirectory() / "bundle";
  std::ofstream(folder / "sdk_config_mediation.json", std::ios::trunc)
      << Json{{"app_name", "Orvane Quest"}}.dump();
  ASSERT_TRUE(OVConfigReader::sharedInstance().reloadConfig());
  auto screen = shown();
  EXPECT_TRUE(hasRow(screen, "无"));
  EXPECT_TRUE(hasRow(screen, "IronSource AppKey: 未设置"));
}

}  // namespace
}  // namespace orvane
