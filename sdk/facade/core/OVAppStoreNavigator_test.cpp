#include "sdk/facade/core/OVAppStoreNavigator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Application.h"
#include "platform/system/URL.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoreProductViewController.h"
#include "platform/ui/TabBarController.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::Application;
using platform::ui::StoreProductViewController;
using platform::ui::ViewController;

struct Outcome {
  int64_t result = -1;
  std::optional<int64_t> errorCode;
  std::string errorDomain;
};

class OVAppStoreNavigatorTest : public platform::ui::test::UITest {
 protected:
  void SetUp() override {
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_APP_STORE_HOST"] = "store.test";
    environment["ORVANE_APP_STORE_WEB_HOST"] = "web.store.test";
    platform::ProcessInfo::setEnvironment(environment);
  }

  OVAppStoreNavigator::Completion recorder() {
    return [this](int64_t result, const std::optional<Error>& error) {
      Outcome outcome;
      outcome.result = result;
      if (error) {
        outcome.errorCode = error->code;
        outcome.errorDomain = error->domain;
      }
      outcomes.push_back(outcome);
    };
  }

  static std::vector<std::string> openedURLs() {
    std::vector<std::string> urls;
    for (const auto& request : Application::Sandbox::openURLRequests()) urls.push_back(request.url);
    return urls;
  }

  // A root on screen to present from.
  std::shared_ptr<ViewController> onScreenRoot() {
    auto root = platform::ui::test::named("GameViewController");
    windows.push_back(show(root));
    return root;
  }

  std::shared_ptr<StoreProductViewController> presentedPage(
      const std::shared_ptr<ViewController>& root) {
    return std::dynamic_pointer_cast<StoreProductViewController>(root->presentedViewController());
  }

  std::vector<Outcome> outcomes;
  std::vector<std::shared_ptr<platform::ui::Window>> windows;
};

TEST_F(OVAppStoreNavigatorTest, AnIdThatIsNotANumberIsRefusedWithoutOpeningAnything) {
  for (const std::string id : {"", "12a4", "-12", "99999999999999999999"}) {
    SCOPED_TRACE(id);
    outcomes.clear();
    OVAppStoreNavigator::openWithAppId(id, "US", OVAppStoreNavigator::kModeExternal, nullptr,
                                       recorder());
    env.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, 2);
    EXPECT_EQ(outcomes[0].errorCode, 1);
    EXPECT_EQ(outcomes[0].errorDomain, "OVAppStoreNavigatorErrorDomain");
  }
  EXPECT_TRUE(openedURLs().empty());
  EXPECT_TRUE(StoreProductViewController::Sandbox::loads().empty());
  // The numbered forms come without a completion too.
  OVAppStoreNavigator::openWithAppId("x", "", 0, nullptr, nullptr);
  env.runUntilIdle();
}

TEST_F(OVAppStoreNavigatorTest, TheErrorsCarryTheirMessages) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {1, "Invalid appId (must be numeric)."},
      {2, "Load product failed."},
      {3, "Invalid https URL."},
      {4, "Open https URL failed."},
      {5, "AppStore ID is empty."},
  };
  for (const auto& [code, message] : cases) {
    const Error error = OVAppStoreNavigator::errorWithCode(code);
    EXPECT_EQ(error.domain, "OVAppStoreNavigatorErrorDomain");
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.localizedDescription(), message);
  }
}

TEST_F(OVAppStoreNavigatorTest, TheStoreLinkHasTheLowerCasedCountryWhenThereIsOne) {
  struct Case {
    const char* country;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"US", "itms-apps://store.test/us/app/id123"},
      {"jp", "itms-apps://store.test/jp/app/id123"},
      {"", "itms-apps://store.test/app/id123"},
      // Anything but letters stays out of the link.
      {"u/s?x", "itms-apps://store.test/app/id123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    Application::Sandbox::reset();
    outcomes.clear();
    OVAppStoreNavigator::openExternalWithAppId("123", c.country, recorder());
    env.runUntilIdle();
    EXPECT_EQ(openedURLs(), std::vector<std::string>{c.expected});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, 0);
    EXPECT_FALSE(outcomes[0].errorCode);
  }
}

TEST_F(OVAppStoreNavigatorTest, AStoreLinkThatDoesNotOpenFallsBackToTheWebLink) {
  struct Case {
    const char* name;
    bool webOpens;
    int64_t result;
    std::optional<int64_t> errorCode;
  };
  const std::vector<Case> cases = {
      {"the web link opens", true, 0, std::nullopt},
      {"neither opens", false, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Application::Sandbox::reset();
    outcomes.clear();
    const bool webOpens = c.webOpens;
    Application::Sandbox::setOpenURLAnswer([webOpens](const platform::URL& url) {
      return webOpens && url.absoluteString().starts_with("https://");
    });
    OVAppStoreNavigator::openExternalWithAppId("123", "US", recorder());
    env.runUntilIdle();
    EXPECT_EQ(openedURLs(), (std::vector<std::string>{"itms-apps://store.test/us/app/id123",
                                                      "https://web.store.test/us/app/id123"}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, c.result);
    EXPECT_EQ(outcomes[0].errorCode, c.errorCode);
  }
}

TEST_F(OVAppStoreNavigatorTest, AHostThatMakesNoLinkEndsWithTheInvalidURLError) {
  auto environment = platform::ProcessInfo::environment();
  environment["ORVANE_APP_STORE_HOST"] = "bad host";
  environment["ORVANE_APP_STORE_WEB_HOST"] = "bad host";
  platform::ProcessInfo::setEnvironment(environment);
  OVAppStoreNavigator::openExternalWithAppId("123", "", recorder());
  env.runUntilIdle();
  EXPECT_TRUE(openedURLs().empty());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 3);
  EXPECT_EQ(outcomes[0].errorCode, 3);
}

TEST_F(OVAppStoreNavigatorTest, InsideTheGameThePageIsPresentedThenItsCloseIsReported) {
  for (const int64_t mode :
       {OVAppStoreNavigator::kModeInApp, OVAppStoreNavigator::kModeInAppWithFallback}) {
    SCOPED_TRACE(mode);
    outcomes.clear();
    StoreProductViewController::Sandbox::reset();
    auto root = onScreenRoot();
    OVAppStoreNavigator::openWithAppId("987654321", "US", mode, root, recorder());
    env.runUntilIdle();
    EXPECT_TRUE(outcomes.empty()) << "reported once presented";
    env.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(StoreProductViewController::Sandbox::loads(),
              (std::vector<Json>{{{"id", 987654321}}}));
    auto page = presentedPage(root);
    ASSERT_TRUE(page);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, 0);
    EXPECT_TRUE(openedURLs().empty());

    ASSERT_TRUE(page->close());
    page->close();  // a second close while it goes
    env.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the navigator dismisses the page";
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].result, 1);
  }
}

TEST_F(OVAppStoreNavigatorTest, WithoutAPresenterTheControllerOnTopPresents) {
  auto root = onScreenRoot();
  OVAppStoreNavigator::openWithAppId("42", "", 0, nullptr, recorder());
  env.runUntilIdle();
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(presentedPage(root));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 0);
}

TEST_F(OVAppStoreNavigatorTest, WithNothingToPresentFromTheStoreLinkOpens) {
  OVAppStoreNavigator::openWithAppId("42", "DE", 0, nullptr, recorder());
  env.runUntilIdle();
  EXPECT_TRUE(StoreProductViewController::Sandbox::loads().empty());
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"itms-apps://store.test/de/app/id42"});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 0);
}

TEST_F(OVAppStoreNavigatorTest, ModeOneNeverPresentsAPage) {
  auto root = onScreenRoot();
  OVAppStoreNavigator::openWithAppId("42", "", OVAppStoreNavigator::kModeExternal, root,
                                     recorder());
  env.runUntilIdle();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(StoreProductViewController::Sandbox::loads().empty());
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"itms-apps://store.test/app/id42"});
}

TEST_F(OVAppStoreNavigatorTest, APageThatFailsFallsBackToTheLinkAndReportsItsResult) {
  struct Case {
    const char* name;
    std::optional<Error> loadError;
    bool presenterOnScreen;
  };
  const std::vector<Case> cases = {
      {"load error", Error("SKErrorDomain", 0, "unknown"), true},
      {"refused presentation", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes.clear();
    Application::Sandbox::reset();
    StoreProductViewController::Sandbox::reset();
    StoreProductViewController::Sandbox::failLoads(c.loadError);
    auto presenter = c.presenterOnScreen ? onScreenRoot() : platform::ui::test::named("Offscreen");
    OVAppStoreNavigator::openWithAppId("42", "US", 0, presenter, recorder());
    env.runUntilIdle();
    EXPECT_EQ(StoreProductViewController::Sandbox::loads().size(), 1u);
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"itms-apps://store.test/us/app/id42"});
    ASSERT_EQ(outcomes.size(), 1u) << "one completion per request";
    EXPECT_EQ(outcomes[0].result, 0) << "the link's result, not 3";
  }
}

TEST_F(OVAppStoreNavigatorTest, ALoadAnsweredOffTheMainThreadEndsOnTheMainQueue) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "loads");
    outcomes.clear();
    StoreProductViewController::Sandbox::reset();
    StoreProductViewController::Sandbox::setDelivery(platform::StoreDelivery::offMain());
    StoreProductViewController::Sandbox::failLoadsWithoutError(fails);
    std::vector<bool> onMain;
    OVAppStoreNavigator::openInAppWithAppId("42", onScreenRoot(),
                                            [&](int64_t result, const std::optional<Error>&) {
                                              onMain.push_back(platform::dispatch::isMainThread());
                                              outcomes.push_back({result, std::nullopt, ""});
                                            });
    env.runUntilIdle();
    env.advance(ViewController::kTransitionDuration);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, fails ? 3 : 0);
    EXPECT_EQ(onMain, std::vector<bool>{true});
  }
}

TEST_F(OVAppStoreNavigatorTest, TheInsidePathAloneReportsTheLoadFailure) {
  struct Case {
    const char* name;
    std::optional<Error> loadError;
    int64_t expectedCode;
  };
  const std::vector<Case> cases = {
      {"the store's error", Error("SKErrorDomain", 7, "gone"), 7},
      {"no error record", std::nullopt, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes.clear();
    StoreProductViewController::Sandbox::reset();
    StoreProductViewController::Sandbox::failLoads(c.loadError);
    StoreProductViewController::Sandbox::failLoadsWithoutError(!c.loadError);
    OVAppStoreNavigator::openInAppWithAppId("42", onScreenRoot(), recorder());
    env.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, 3);
    EXPECT_EQ(outcomes[0].errorCode, c.expectedCode);
  }
  outcomes.clear();
  OVAppStoreNavigator::openInAppWithAppId("4x2", onScreenRoot(), recorder());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 2);
}

TEST_F(OVAppStoreNavigatorTest, ThePageAndItsNavigatorGoTogether) {
  auto root = onScreenRoot();
  OVAppStoreNavigator::openInAppWithAppId("42", root, recorder());
  env.runUntilIdle();
  env.advance(ViewController::kTransitionDuration);
  std::weak_ptr<StoreProductViewController> page = presentedPage(root);
  ASSERT_FALSE(page.expired());
  std::weak_ptr<platform::ui::StoreProductViewControllerDelegate> navigator =
      page.lock()->delegate();
  ASSERT_FALSE(navigator.expired()) << "the page keeps its navigator";
  page.lock()->close();
  env.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(page.expired());
  EXPECT_TRUE(navigator.expired());
}

TEST_F(OVAppStoreNavigatorTest, TheControllerOnTopFollowsPresentationsStacksAndTabs) {
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), nullptr) << "no window";
  auto root = onScreenRoot();
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), root);

  auto top = std::make_shared<ViewController>();
  auto navigation = platform::ui::NavigationController::withRootViewController(
      std::make_shared<ViewController>());
  navigation->pushViewController(top, false);
  root->presentViewController(navigation, false);
  env.runUntilIdle();
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), top);
  navigation->dismissViewControllerAnimated(false);
  env.runUntilIdle();

  auto plain = std::make_shared<ViewController>();
  auto stacked = std::make_shared<ViewController>();
  auto tabNavigation = platform::ui::NavigationController::withRootViewController(stacked);
  auto tabs = std::make_shared<platform::ui::TabBarController>();
  tabs->setViewControllers({plain, tabNavigation});
  root->presentViewController(tabs, false);
  env.runUntilIdle();
  tabs->setSelectedIndex(0);
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), plain);
  tabs->setSelectedIndex(1);
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), stacked);
}

TEST_F(OVAppStoreNavigatorTest, AnActiveScenesKeyWindowComesFirst) {
  ASSERT_TRUE(platform::ui::test::coldStartWithScenes());
  env.runUntilIdle();
  auto scenes = platform::ui::ApplicationWindows::connectedScenes();
  ASSERT_FALSE(scenes.empty());
  auto sceneRoot = platform::ui::test::named("SceneRoot");
  auto window = std::make_shared<platform::ui::Window>(scenes.front());
  window->setRootViewController(sceneRoot);
  window->makeKeyAndVisible();
  EXPECT_EQ(OVAppStoreNavigator::topViewController(), sceneRoot);
}

}  // namespace
}  // namespace orvane
