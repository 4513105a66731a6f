#include "platform/system/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/OpenURLOptions.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using ApplicationTest = test::OrvaneTest;

URL url(const char* text) { return *URL::withString(text); }

TEST_F(ApplicationTest, ActiveUntilARunSaysOtherwiseAndForgottenAtARestart) {
  auto& application = Application::sharedApplication();
  EXPECT_EQ(application.applicationState(), ApplicationState::Active);
  EXPECT_EQ(application.delegate(), nullptr);
  EXPECT_FALSE(application.isStatusBarHidden());

  auto delegate = std::make_shared<ApplicationDelegate>();
  application.setDelegate(delegate);
  application.setStatusBarHidden(true);
  Application::Sandbox::setApplicationState(ApplicationState::Background);
  EXPECT_EQ(application.applicationState(), ApplicationState::Background);
  EXPECT_EQ(application.delegate(), delegate);
  EXPECT_TRUE(application.isStatusBarHidden());

  std::weak_ptr<ApplicationDelegate> weak = delegate;
  delegate.reset();
  EXPECT_FALSE(weak.expired()) << "the application keeps its delegate";

  env.restart();
  EXPECT_TRUE(weak.expired());
  auto& fresh = Application::sharedApplication();
  EXPECT_EQ(fresh.applicationState(), ApplicationState::Active);
  EXPECT_FALSE(fresh.isStatusBarHidden());
}

TEST_F(ApplicationTest, NotificationsCarryTheApplication) {
  auto& application = Application::sharedApplication();
  std::vector<Notification> heard;
  NotificationCenter::defaultCenter().addObserver(
      Application::kDidBecomeActiveNotification, nullptr,
      [&](const Notification& n) { heard.push_back(n); });
  application.post(Application::kDidBecomeActiveNotification, {{"k", 1}});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].object, &application);
  EXPECT_EQ(heard[0].userInfo, (Json{{"k", 1}}));
}

TEST_F(ApplicationTest, OpenedURLsAreRecordedAndAnsweredOnTheMainQueue) {
  auto& application = Application::sharedApplication();
  std::vector<bool> answers;
  application.openURL(url("itms-apps://apps.apple.com/app/id123"), Json::object(),
                      [&](bool opened) { answers.push_back(opened); });
  EXPECT_TRUE(answers.empty()) << "the answer comes later";
  env.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true}));

  // The store scheme does not open here; the web does.
  Application::Sandbox::setOpenURLAnswer([](const URL& u) { return u.scheme() != "itms-apps"; });
  application.openURL(url("itms-apps://apps.apple.com/us/app/id123"), {{"k", true}},
                      [&](bool opened) { answers.push_back(opened); });
  application.openURL(url("https://apps.apple.com/app/id123"), Json::object());
  env.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));

  Application::Sandbox::setOpensURLs(false);
  application.openURL(url("https://example.com/"), Json::object(),
                      [&](bool opened) { answers.push_back(opened); });
  env.runUntilIdle();
  EXPECT_EQ(answers.back(), false);

  auto requests = Application::Sandbox::openURLRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].url, "itms-apps://apps.apple.com/us/app/id123");
  EXPECT_EQ(requests[1].options, (Json{{"k", true}}));
  EXPECT_FALSE(requests[1].opened);
  EXPECT_TRUE(requests[2].opened);
  EXPECT_FALSE(requests[3].opened);

  Application::Sandbox::reset();
  EXPECT_TRUE(Application::Sandbox::openURLRequests().empty());
}

TEST_F(ApplicationTest, OpenURLOptionsAsTheDelegateSeesThem) {
  struct Case {
    const char* name;
    OpenURLOptions options;
    Json expected;
  };
  OpenURLOptions everything;
  everything.sourceApplication = "com.example.browser";
  everything.annotation = Json{{"campaign", "spring"}};
  everything.openInPlace = true;
  everything.eventAttribution = Json{{"sourceIdentifier", 7}};
  OpenURLOptions nullAnnotation;
  nullAnnotation.annotation = Json(nullptr);
  const std::vector<Case> cases = {
      {"nothing but the flag", {}, {{OpenURLOptions::kOpenInPlaceKey, false}}},
      {"everything",
       everything,
       {{OpenURLOptions::kSourceApplicationKey, "com.example.browser"},
        {OpenURLOptions::kAnnotationKey, {{"campaign", "spring"}}},
        {OpenURLOptions::kOpenInPlaceKey, true},
        {OpenURLOptions::kEventAttributionKey, {{"sourceIdentifier", 7}}}}},
      {"a present null annotation",
       nullAnnotation,
       {{OpenURLOptions::kAnnotationKey, nullptr}, {OpenURLOptions::kOpenInPlaceKey, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.options.toDictionary(), c.expected);
  }
  EXPECT_STREQ(OpenURLOptions::kSourceApplicationKey,
               "UIApplicationOpenURLOptionsSourceApplicationKey");
}

}  // namespace
}  // namespace orvane::platform
