#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/RespondsTo.h"
#include "platform/system/Application.h"
#include "platform/system/URL.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/facebook/FacebookSettings.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/facade/core/OVLifecycleManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackDelegate.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "testing/support/FacebookTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using platform::vendors::facebook::FacebookAccessToken;
using platform::vendors::facebook::FacebookSandbox;

// A Facebook delegate of the lifecycle manager, as the application registers one.
class FacebookResults : public OVFacebookCallbackDelegate {
 public:
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo implemented{
        "onFacebookLoginSuccess:", "onFacebookLoginError:", "onFacebookLoginCancel",
        "onFacebookShareSuccess:", "onFacebookShareFailure:"};
    return implemented(selector);
  }
  void onFacebookLoginSuccess(const Json& result) override { heard.push_back({"login", result}); }
  void onFacebookLoginError(const Error& error) override {
    heard.push_back({"loginError", error.code});
  }
  void onFacebookLoginCancel() override { heard.push_back({"cancel", nullptr}); }
  void onFacebookShareSuccess(const Json& result) override { heard.push_back({"share", result}); }
  void onFacebookShareFailure(const Error& error) override {
    heard.push_back({"shareFailure", error.localizedDescription()});
  }

  std::vector<std::pair<std::string, Json>> heard;
};

class Delegate : public OVAdDelegate {};

class OrvaneSDKPublicFacebookTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    account::registerClasses(platform::ClassRegistry::shared());
    facade::registerClasses(platform::ClassRegistry::shared());
    OVLifecycleDelegateRegistry::sharedRegistry().registerFacebookDelegate(results);
    facade().setLogEnabled(true);
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  size_t linesContaining(const std::string& text) { return test::linesContaining(env, text); }

  std::shared_ptr<FacebookResults> results = std::make_shared<FacebookResults>();
};

TEST_F(OrvaneSDKPublicFacebookTest, AnEmptyAppIdLeavesTheDelegateAlone) {
  auto kept = std::make_shared<Delegate>();
  facade().setAdDelegate(kept);
  const struct {
    std::optional<std::string> appId;
    bool withDelegate;
    bool replaced;
    size_t errors;
  } cases[] = {
      {std::nullopt, true, false, 1},
      {"", true, false, 2},
      {"fb-app-1", false, false, 2},
      {"fb-app-1", true, true, 2},
  };
  for (const auto& c : cases) {
    auto offered = std::make_shared<Delegate>();
    facade().initializeFacebook(c.appId, c.withDelegate ? offered : nullptr);
    EXPECT_EQ(facade().adDelegate(), c.replaced ? offered : kept);
    EXPECT_EQ(linesContaining("❌ Facebook初始化失败: AppId为空"), c.errors);
  }
  EXPECT_EQ(linesContaining("✅ Facebook初始化完成"), 2u);
}

TEST_F(OrvaneSDKPublicFacebookTest, AFacebookURLIsHandedOnAndLoggedByItsSchemeAndHost) {
  EXPECT_TRUE(facade().handleFacebookURL(*platform::URL::withString(
      "fb123://authorize/?code=QUERYSECRET#access_token=FRAGMENTSECRET")));
  EXPECT_FALSE(
      facade().handleFacebookURL(*platform::URL::withString("https://ex.com/?q=QUERYSECRET")));
  EXPECT_EQ(linesContaining("📘 处理Facebook URL回调: fb123://authorize"), 1u);
  EXPECT_EQ(linesContaining("✅ Facebook URL处理结果: 成功"), 1u);
  EXPECT_EQ(linesContaining("❌ Facebook URL处理结果: 失败"), 1u);
  EXPECT_EQ(FacebookSandbox::recorder().last("application:openURL:options:")->arguments["options"],
            Json::object());
  EXPECT_EQ(test::linesWithAny(env, {"QUERYSECRET", "FRAGMENTSECRET"}), Lines{});
}

TEST_F(OrvaneSDKPublicFacebookTest, TheLifecycleManagerHandsOpenedURLsToTheManager) {
  auto& app = platform::Application::sharedApplication();
  OVLifecycleManager::sharedManager().applicationOpenURL(
      app, *platform::URL::withString("fb123://authorize#access_token=FRAGMENTSECRET"),
      Json::object());
  EXPECT_EQ(FacebookSandbox::recorder().count("application:openURL:options:"), 1u);
  EXPECT_EQ(linesContaining("📘 处理URL回调: fb123://authorize, 结果: 成功"), 1u);
  EXPECT_EQ(test::linesWithAny(env, {"FRAGMENTSECRET"}), Lines{});
}

TEST_F(OrvaneSDKPublicFacebookTest, LoginStateTokenAndProfileReachTheShellThroughTheLifecycle) {
  EXPECT_FALSE(facade().isFacebookLoggedIn());
  EXPECT_FALSE(facade().getFacebookAccessToken());
  EXPECT_FALSE(facade().getCachedFacebookUserInfo());
  EXPECT_EQ(linesContaining("📘 Facebook登录状态: 未登录"), 1u);
  EXPECT_EQ(linesContaining("📘 Facebook访问令牌: 无令牌"), 1u);
  EXPECT_EQ(linesContaining("📘 无缓存的Facebook用户信息"), 1u);

  FacebookSandbox::scriptGraphRequest(
      "me", {test::facebookProfileAnswer("7", "Bo", std::nullopt), std::nullopt, 1s});
  facade().facebookLogin();
  env.runUntilIdle();
  env.advance(1s);
  env.runUntilIdle();
  EXPECT_TRUE(facade().isFacebookLoggedIn());
  EXPECT_EQ(facade().getFacebookAccessToken(), "EAAB-sample-token-0001");
  ASSERT_EQ(results->heard.size(), 1u);
  EXPECT_EQ(results->heard[0].first, "login");
  EXPECT_EQ(results->heard[0].second["success"], true);
  EXPECT_EQ(results->heard[0].second["userInfo"],
            (Json{{"userId", "7"},
                  {"name", "Bo"},
                  {"pictureURL", "https://graph.example/pic.jpg?asid=10001&hash=SECRET"}}));
  EXPECT_EQ(facade().getCachedFacebookUserInfo(),
            (Json{{"userId", "7"},
                  {"userName", "Bo"},
                  {"email", ""},
                  {"pictureURL", "https://graph.example/pic.jpg?asid=10001&hash=SECRET"}}));
  EXPECT_EQ(linesContaining("✅ 获取缓存的Facebook用户信息成功: Bo"), 1u);

  // A plain refresh reports a login success again.
  facade().getFacebookUserInfo();
  env.advance(1s);
  env.runUntilIdle();
  EXPECT_EQ(results->heard.size(), 2u);

  facade().facebookLogout();
  EXPECT_FALSE(facade().getCachedFacebookUserInfo());
  EXPECT_FALSE(facade().isFacebookLoggedIn());
  EXPECT_EQ(linesContaining("✅ Facebook登出流程完成"), 1u);
  EXPECT_EQ(test::linesWithAny(env, {"EAAB-sample-token", "hash=SECRET"}), Lines{});
}

TEST_F(OrvaneSDKPublicFacebookTest, ACancelledLoginReachesTheShell) {
  FacebookSandbox::LoginScript script;
  script.outcome = FacebookSandbox::LoginScript::Outcome::Cancel;
  FacebookSandbox::scriptLogin(script);
  facade().facebookLogin();
  env.runUntilIdle();
  ASSERT_EQ(results->heard.size(), 1u);
  EXPECT_EQ(results->heard[0].first, "cancel");
}

TEST_F(OrvaneSDKPublicFacebookTest, SharesNeedALinkOrAnImage) {
  facade().facebookShareLink(std::nullopt, "q");
  facade().facebookShareLink("", "q");
  facade().facebookShareImage(std::nullopt);
  env.runUntilIdle();
  EXPECT_EQ(FacebookSandbox::recorder().count("showShareDialog"), 0u);
  EXPECT_EQ(linesContaining("❌ Facebook分享失败: 链接为空"), 2u);
  EXPECT_EQ(linesContaining("❌ Facebook分享失败: 图片为空"), 1u);
  EXPECT_TRUE(results->heard.empty());

  facade().facebookShareLink("https://example.com/p?ref=QUERYSECRET", std::nullopt);
  env.runUntilIdle();
  EXPECT_EQ(FacebookSandbox::recorder().last("showShareDialog")->arguments["content"],
            (Json{{"type", "link"},
                  {"contentURL", "https://example.com/p?ref=QUERYSECRET"},
                  {"quote", ""}}));
  EXPECT_EQ(linesContaining("📘 Facebook分享链接: https://example.com"), 1u);

  // Text that is no URL is shared as it is (the dialog gets no address) and logged as invalid.
  facade().facebookShareLink("not a link", "q");
  env.runUntilIdle();
  EXPECT_EQ(linesContaining("📘 Facebook分享链接: (无效链接)"), 1u);
  EXPECT_EQ(FacebookSandbox::recorder().last("showShareDialog")->arguments["content"]["contentURL"],
            nullptr);

  FacebookSandbox::ShareScript cancel;
  cancel.outcome = FacebookSandbox::ShareScript::Outcome::Cancel;
  FacebookSandbox::scriptShare(cancel);
  facade().facebookShareImage(platform::ui::Image{"shot", {2, 3}});
  env.runUntilIdle();
  ASSERT_EQ(results->heard.size(), 3u);
  EXPECT_EQ(results->heard[0],
            (std::pair<std::string, Json>{"share", {{"success", 1}, {"message", "分享成功"}}}));
  EXPECT_EQ(results->heard[2], (std::pair<std::string, Json>{"shareFailure", "用户取消分享"}));
  EXPECT_EQ(test::linesWithAny(env, {"QUERYSECRET"}), Lines{});
}

TEST_F(OrvaneSDKPublicFacebookTest, TheVerboseSwitchOnlyLogs) {
  for (bool enabled : {true, false}) {
    const auto before = FacebookSandbox::recorder().calls().size();
    facade().setFacebookVerboseLoggingEnabled(enabled);
    EXPECT_EQ(FacebookSandbox::recorder().calls().size(), before);
  }
  EXPECT_EQ(linesContaining("📘 Facebook详细日志: 启用"), 1u);
  EXPECT_EQ(linesContaining("📘 Facebook详细日志: 禁用"), 1u);
  EXPECT_EQ(linesContaining("✅ Facebook详细日志设置完成"), 2u);
  EXPECT_TRUE(FacebookSandbox::loggingBehaviors().empty());
}

}  // namespace
}  // namespace orvane
