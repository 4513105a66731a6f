#pragma once

// Shared pieces of the login tests, over the event pipeline's (EventsTestSupport.h: the local
// event server, the deployment pointed at it, the configuration document and main bundle): the
// same server standing for the data host of the player login, a facade stand-in registered as
// "OrvaneSDKPublic" that counts the by-name calls, a window to show cards in, and helpers to find
// and answer the cards.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/AuthorizationController.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTree.h"
#include "platform/ui/Window.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane::test {

inline constexpr const char* kLoginPath = "/player/api/v1/auth/login";
inline constexpr const char* kLoginAppId = "app-77";  // the configuration's "sdk_app_id"
inline constexpr const char* kAppleOpenId = "apple.user.1";
// A token long enough to have a fingerprint with a prefix and a suffix.
inline constexpr const char* kAccessToken = "tok_LOGIN_abcdefghijklmnop_9876";

// The facade as the login classes reach it by name: counts each call, records whether it came on
// the main thread, and answers the IP-country lookup as told. Declares the operations it was
// made with, so that a missing one can be tested.
class CountingFacade : public OrvaneSDKPublicByName {
 public:
  using Slice = OrvaneSDKPublicByName;
  static constexpr const char* kClassName = "OrvaneSDKPublic";

  explicit CountingFacade(std::vector<std::string> answered = {"-executeAutoLoginAndStrategyFlow",
                                                               "-executeStrategyAPIs",
                                                               "-fetchIPGeo"})
      : answered_(std::move(answered)) {}

  std::vector<std::string> selectors() const { return answered_; }

  void executeAutoLoginAndStrategyFlow() override {
    std::lock_guard lock(mutex_);
    ++autoLogins_;
    onMain_.push_back(platform::dispatch::isMainThread());
  }
  void executeStrategyAPIs() override {
    std::lock_guard lock(mutex_);
    ++strategies_;
    onMain_.push_back(platform::dispatch::isMainThread());
  }
  std::string fetchIPGeo() override {
    std::lock_guard lock(mutex_);
    ++lookups_;
    lookupOnMain_.push_back(platform::dispatch::isMainThread());
    return country_;
  }

  void setCountry(std::string country) {
    std::lock_guard lock(mutex_);
    country_ = std::move(country);
  }
  int autoLogins() const {
    std::lock_guard lock(mutex_);
    return autoLogins_;
  }
  int strategies() const {
    std::lock_guard lock(mutex_);
    return strategies_;
  }
  int lookups() const {
    std::lock_guard lock(mutex_);
    return lookups_;
  }
  // Whether each executeAutoLogin… and executeStrategyAPIs call came on the main thread.
  std::vector<bool> callsOnMain() const {
    std::lock_guard lock(mutex_);
    return onMain_;
  }
  std::vector<bool> lookupsOnMain() const {
    std::lock_guard lock(mutex_);
    return lookupOnMain_;
  }

 private:
  const std::vector<std::string> answered_;
  mutable std::mutex mutex_;
  std::string country_ = "JP";
  int autoLogins_ = 0;
  int strategies_ = 0;
  int lookups_ = 0;
  std::vector<bool> onMain_;
  std::vector<bool> lookupOnMain_;
};

// One completion of a login-flow run, as the caller saw it.
struct FlowResult {
  bool success = false;
  Json info;
  std::optional<Error> error;
  bool onMain = false;
};

class LoginTest : public EventPipelineTest {
 protected:
  void SetUp() override {
    EventPipelineTest::SetUp();
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_DATA_HOST_URL"] = server.baseURL() + "/";
    platform::ProcessInfo::setEnvironment(environment);
    server.on("POST", kLoginPath, [this](const RecordedRequest&) { return nextLoginAnswer(); });
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
  }

  // The login answers, in order; once they run out, a plain success.
  void answerLogins(std::vector<Response> answers) {
    std::lock_guard lock(answersMutex_);
    loginAnswers_.assign(answers.begin(), answers.end());
  }

  static Json loginData(const std::string& device = "DEV-SERVER",
                        const std::string& token = kAccessToken) {
    return {{"uuid", "U-100"},       {"reg_ts", "1700000000"}, {"reg_time", "2023-11-14"},
            {"access_token", token}, {"app_id", kLoginAppId},  {"is_guest", false},
            {"device_uuid", device}, {"device_model", "x"},    {"os_version", "17.5"},
            {"ver", "2.4.1"},        {"sdk_ver", "1.2.3"},     {"ts", 1767225600000},
            {"tz", "Asia/Shanghai"}, {"sign", "server-sign"}};
  }
  static Response loginAnswer(int64_t code, const std::string& message = "ok",
                              Json data = loginData()) {
    Json body = {{"code", code}, {"message", message}};
    if (!data.is_null()) body["data"] = std::move(data);
    return Response::json(body);
  }

  std::vector<Json> loginBodies() const {
    std::vector<Json> bodies;
    for (const auto& request : server.requestsTo(kLoginPath)) {
      bodies.push_back(Json::parse(request.body, nullptr, false));
    }
    return bodies;
  }

  void advance(std::chrono::milliseconds by) {
    env.advance(by);
    settle();
  }

  // Every log line so far, once queued work has run.
  std::string logText() {
    env.runUntilIdle();
    std::string text;
    for (const auto& line : env.log().lines()) text += line + "\n";
    return text;
  }
  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // The card on show, if any.
  static std::shared_ptr<platform::ui::View> card() {
    for (const auto& window : platform::ui::ApplicationWindows::windows()) {
      for (const auto& view : window->subviews()) {
        if (view->className() == "KVLoginCustomDialogView") return view;
      }
    }
    return nullptr;
  }
  // Taps the button with this text, then waits out the dismissal and the handler's delay.
  void tapCard(std::string_view text) {
    settle();
    ASSERT_TRUE(platform::ui::TouchSandbox::tapText(text)) << "no button " << text;
    advance(std::chrono::milliseconds(350));
  }

  FakeSlice<CountingFacade> facade;
  std::shared_ptr<platform::ui::Window> window;

 private:
  Response nextLoginAnswer() {
    std::lock_guard lock(answersMutex_);
    if (loginAnswers_.empty()) return loginAnswer(200);
    Response answer = loginAnswers_.front();
    loginAnswers_.pop_front();
    return answer;
  }

  std::mutex answersMutex_;
  std::deque<Response> loginAnswers_;
};

// The login flow's runs: each completion recorded, the Apple sheet and the cards driven.
class LoginFlowTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    // ThinkingData is started for the process run, as the facade does at launch.
    platform::vendors::thinkingdata::ThinkingAnalytics::startAnalytics(
        {"ta-app-1", "https://ta.example.test"});
    platform::AuthorizationController::Sandbox::setOutcome(
        platform::AuthorizationController::Sandbox::Outcome::appleID(kAppleOpenId));
  }

  static bool gateRaised() { return KVAPIManager::sharedManager().isRefreshingLoginToken(); }

  static KVLoginDialogManager& manager() { return KVLoginDialogManager::sharedManager(); }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }

  // A completion that records into `results`.
  KVLoginDialogManager::Completion recorder() {
    return [this](bool success, const Json& info, const std::optional<Error>& error) {
      results.push_back({success, info, error, platform::dispatch::isMainThread()});
    };
  }

  // performAuth with Sign in with Apple, through the sheet (answered as the sandbox says) and
  // the login that follows.
  void performAuth() {
    manager().performAuth(1, recorder());
    advance(std::chrono::milliseconds(500));
  }

  static void switchLoginOff() {
    KVSDKStartupConfig config;
    config.sdk_config_login_enabled = false;
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }

  std::optional<std::string> stored(const char* key) {
    auto value = defaults().objectForKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  }

  // The one result of a run that has ended.
  const FlowResult& only() {
    EXPECT_EQ(results.size(), 1u);
    if (results.empty()) results.push_back({});
    return results.front();
  }

  std::vector<FlowResult> results;
};

}  // namespace orvane::test
