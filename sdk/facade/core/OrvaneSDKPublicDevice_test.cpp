/*
 * Drives the OrvaneSDKPublic facade through its device-facing calls: vibration, clipboard, store
 * page, push, debug mode and the country lookup. The fixture points the facade's country and store
 * requests at test hosts and writes an application bundle, and this has to happen before a test
 * creates the facade, because creation starts the country fetch. Tests then act on the facade, run
 * the environment's loop or clock, and read the effect from log lines, recorded requests, sandbox
 * state or recording fakes. The country tests at the end also check how callers on and off the
 * main thread behave while a fetch is still open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Locale.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Application.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/StoreReviewController.h"
#include "platform/ui/ViewController.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/facade/core/OVLifecycleManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/KVFCMPushServiceByName.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVVibrateService.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/BundleTestSupport.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

using test::HttpTestServer;
using test::Response;

// Route registration, request counting and release of held replies use this same path, so they
// refer to the same traffic.
constexpr const char* kGeoPath = "/common/is/ip-geographic-info";

// Builds a successful reply: code 0 with the country abbreviation under data. A nonzero code, or
// data without that key, is treated as a failed fetch in AFailedFetchIsTriedAgainByTheNextCall.
Json geoAnswer(const std::string& code) {
  return {{"code", 0}, {"data", {{"nation_name_en_abbr", code}}}};
}

class OrvaneSDKPublicDeviceTest : public test::OrvaneTest {
 protected:
  // The server has to be running before its base URL is read, and the environment and bundle must
  // be ready before makeFacade() triggers the first request.
  void SetUp() override {
    ASSERT_TRUE(server.start());
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_IP_GEO_URL"] = server.baseURL();
    environment["ORVANE_APP_STORE_HOST"] = "store.test";
    environment["ORVANE_APP_STORE_WEB_HOST"] = "web.store.test";
    platform::ProcessInfo::setEnvironment(environment);
    // Both values come back in the country request: 2.4.1 as its version, and krt-game as its
    // app_name when the configuration document has none.
    test::installMainBundle(env.dataDirectory() / "bundle",
                            {{"CFBundleShortVersionString", "2.4.1"}, {"KRTName", "krt-game"}});
  }
  void TearDown() override { server.stop(); }

  // The configuration document, then the facade (which fetches the country as it is made).
  OrvaneSDKPublic& makeFacade(const Json& document = {{"app_name", "Orvane Quest"}}) {
    // Written before sharedInstance() because the fetch started at creation already sends the
    // app_name from this document.
    test::writeBundleConfig(env.dataDirectory() / "bundle", document);
    auto& facade = OrvaneSDKPublic::sharedInstance();
    KVLogUtils::setLogLevel(KVLogLevelInfo);  // the lines these tests read
    return facade;
  }

  // Lets the fetch under way end, retries and all.
  bool settled(const OrvaneSDKPublic& facade) {
    // Each round gives a reply 200 ms to arrive, and if the fetch is still open moves the
    // environment's clock on five seconds so that a delayed retry can come due. The cap of 100
    // rounds keeps a fetch that never ends from hanging the test.
    for (int round = 0; round < 100 && facade.isFetchingIPGeo(); ++round) {
      if (!env.runUntil([&] { return !facade.isFetchingIPGeo(); },
                        std::chrono::milliseconds(200))) {
        env.advance(std::chrono::seconds(5));
      }
    }
    // Reads the flag again, so running out of rounds is reported as false.
    return !facade.isFetchingIPGeo();
  }

  // Waits for requests to reach the server, not for the facade to process the replies. A test that
  // needs the country itself has to poll fetchIPGeo() afterwards. The comparison is "at least",
  // since retries may push the number past count.
  bool answered(size_t count) {
    return env.runUntil([&] { return server.requestsTo(kGeoPath).size() >= count; });
  }

  // GoogleTest builds a new fixture for each test, so recorded requests and routes don't carry
  // over from one test to the next.
  HttpTestServer server;
};

// Vibration.

TEST_F(OrvaneSDKPublicDeviceTest, TheDictionaryFormsOfAVibration) {
  struct Case {
    const char* name;
    Json dictionary;
    KVVibrateType type;
    KVVibrateIntensity intensity;
    KVVibrateMode mode;
    double duration;
    int64_t repeatCount;
    std::optional<std::vector<double>> pattern;
  };
  // The rows pin the defaults: an empty dictionary gives type 0, intensity 1, mode 0, duration 0.5
  // and repeatCount -1, while mode 1 without a count gets repeatCount 1. Numbers given as text are
  // accepted. Mode 7 falls back to mode 0 and keeps its duration of 200. Mode 2 needs an array:
  // with the string "100,50" it also becomes mode 0, keeping type 1 and duration 40 and dropping
  // the pattern.
  const std::vector<Case> cases = {
      {"empty: a single buzz", Json::object(), 0, 1, 0, 0.5, -1, std::nullopt},
      {"single with values",
       {{"type", 2}, {"intensity", 0}, {"duration", 300}},
       2,
       0,
       0,
       300,
       -1,
       std::nullopt},
      {"text numbers",
       {{"type", "3"}, {"intensity", "2"}, {"duration", "80"}},
       3,
       2,
       0,
       80,
       -1,
       std::nullopt},
      {"unknown mode is single", {{"mode", 7}, {"duration", 200}}, 0, 1, 0, 200, -1, std::nullopt},
      {"repeat",
       {{"mode", 1}, {"type", 4}, {"duration", 120}, {"repeatCount", 3}},
       4,
       1,
       1,
       120,
       3,
       std::nullopt},
      {"repeat with the default count", {{"mode", 1}}, 0, 1, 1, 0.5, 1, std::nullopt},
      {"pattern",
       {{"mode", 2},
        {"frequencies", {100, 50, 100}},
        {"repeatCount", 2},
        {"type", 5},
        {"intensity", 2}},
       5,
       2,
       2,
       0,
       2,
       std::vector<double>{100, 50, 100}},
      {"pattern without an array is a duration",
       {{"mode", 2}, {"frequencies", "100,50"}, {"type", 1}, {"duration", 40}},
       1,
       1,
       0,
       40,
       -1,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto config = OrvaneSDKPublic::convertDictionaryToVibrateConfig(c.dictionary);
    // Fatal on purpose, since the following lines dereference the result.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->type, c.type);
    EXPECT_EQ(config->intensity, c.intensity);
    EXPECT_EQ(config->mode, c.mode);
    EXPECT_DOUBLE_EQ(config->duration, c.duration);
    EXPECT_EQ(config->repeatCount, c.repeatCount);
    // An empty optional equals only another empty optional, so the single and repeat rows also
    // prove that no pattern was attached.
    EXPECT_EQ(config->pattern, c.pattern);
  }
  // Null, an array, a string and a number are refused, even the string "{}" whose text looks like
  // an object. A real empty object is accepted, as the first row above shows.
  for (const Json& notADictionary : {Json(), Json::array({1}), Json("{}"), Json(3)}) {
    EXPECT_FALSE(OrvaneSDKPublic::convertDictionaryToVibrateConfig(notADictionary))
        << notADictionary.dump();
  }
}

TEST_F(OrvaneSDKPublicDeviceTest, AnImpactByDurationIntensityAndLoop) {
  auto& facade = makeFacade();
  struct Case {
    double duration;
    int64_t intensity;
    bool loop;
    const char* config;
  };
  // Durations of 0 and -3 both turn into 500 ms, and an intensity of -9 is treated like 1, the
  // lightest. Intensities 2 and 3 are medium and strong. With loop set, the description reports
  // endless repetition in place of a duration.
  const std::vector<Case> cases = {
      {0, 1, false, "类型:冲击 强度:轻微 模式:单次 时长:500ms"},
      {-3, -9, false, "类型:冲击 强度:轻微 模式:单次 时长:500ms"},
      {250, 2, false, "类型:冲击 强度:中等 模式:单次 时长:250ms"},
      {120, 3, false, "类型:冲击 强度:强烈 模式:单次 时长:120ms"},
      {100, 2, true, "类型:冲击 强度:中等 模式:重复震动 重复:无限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    env.log().clear();
    const std::string id = facade.vibrateWithDuration(c.duration, c.intensity, c.loop);
    env.runUntilIdle();
    EXPECT_FALSE(id.empty());
    // The returned id is part of the expected text, so a line logged for another run can't satisfy
    // the check.
    EXPECT_TRUE(env.log().contains("Starting vibration with ID: " + id + ", config: " + c.config));
    if (c.loop) {
      // 350 ms is more than three times the 100 ms duration, so a run that ended after one buzz
      // would no longer be counted as active.
      env.advance(std::chrono::milliseconds(350));
      EXPECT_EQ(facade.getActiveVibrateCount(), 1) << "an endless loop runs on";
      // An endless run doesn't finish by itself; left alone it would keep the final active count
      // above zero.
      EXPECT_TRUE(facade.cancelVibrate(id));
    }
    // One second outlasts the longest finite run here, 500 ms, so nothing overlaps the next row.
    env.advance(std::chrono::seconds(1));
  }
  EXPECT_EQ(facade.getActiveVibrateCount(), 0);
}

TEST_F(OrvaneSDKPublicDeviceTest, AVibrationFromADictionaryReportsItsRunAndCountAsNumbers) {
  auto& facade = makeFacade();
  std::vector<std::pair<std::string, double>> heard;
  const std::string id = facade.vibrateWithConfig(
      {{"mode", 1}, {"duration", 100}, {"repeatCount", 3}},
      [&](const std::string& vibrateId, double count) { heard.emplace_back(vibrateId, count); });
  ASSERT_FALSE(id.empty());
  env.advance(std::chrono::seconds(1));
  // The callback fires once per repetition, counting from 1 and passing the run's own id.
  // Comparing the whole list also rules out a fourth call within the second that has passed, well
  // beyond three buzzes of 100 ms.
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, double>>{{id, 1.0}, {id, 2.0}, {id, 3.0}}));

  // Without a callback the run goes the same way.
  EXPECT_FALSE(facade.vibrateWithConfig({{"mode", 1}, {"repeatCount", 1}}, nullptr).empty());
  env.log().clear();
  // An array fails the dictionary conversion, so no run starts: the caller gets an empty id and
  // the failure is logged.
  EXPECT_EQ(facade.vibrateWithConfig(Json::array(), nullptr), "");
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("❌ 震动配置转换失败"));
}

TEST_F(OrvaneSDKPublicDeviceTest, ThePassThroughVibrationsReachTheService) {
  auto& facade = makeFacade();
  env.log().clear();
  facade.vibrateWithType(KVVibrateTypeHeavy);
  facade.vibrateWithDuration(30.0);
  facade.vibrateWithPattern({20, 10, 20});
  env.runUntilIdle();
  // These are fragments matched inside longer log lines. They show that the one-argument duration
  // form uses light type with medium intensity, and that a bare pattern plays once.
  for (const char* config :
       {"类型:强烈 强度:中等 模式:单次", "类型:轻微 强度:中等 模式:单次 时长:30ms",
        "模式:模式震动 频率:[20,10,20] 重复:1次"}) {
    EXPECT_TRUE(env.log().contains(config)) << config;
  }
  EXPECT_TRUE(facade.isVibrateSupported());
  // Compared with the service's own answer instead of a fixed value, because the facade is
  // expected to pass it through.
  EXPECT_EQ(facade.isHapticFeedbackSupported(),
            KVVibrateService::sharedService().isHapticFeedbackSupported());

  // A looping run is used so that it is still alive when it is paused, resumed and cancelled in
  // turn.
  const std::string id = facade.vibrateWithDuration(100, 2, true);
  env.runUntilIdle();
  EXPECT_TRUE(facade.pauseVibrate(id));
  EXPECT_TRUE(facade.resumeVibrate(id));
  EXPECT_TRUE(facade.cancelVibrate(id));
  // Cancelling an unknown id reports false and is not an error.
  EXPECT_FALSE(facade.cancelVibrate("no such run"));
  env.advance(std::chrono::seconds(1));
}

// Clipboard.

TEST_F(OrvaneSDKPublicDeviceTest, TheClipboardAnswersWhetherItNowHoldsTheText) {
  struct Case {
    const char* name;
    std::string text;
    bool writesFail;
    bool expected;
    // Attempted writes in order, counting those that don't hold: the failing row expects "A1B2"
    // here although the call answers false.
    std::vector<std::optional<std::string>> writes;
  };
  const std::vector<Case> cases = {
      {"copied", "邀请码 A1B2", false, true, {"邀请码 A1B2"}},
      {"empty text is never written", "", false, false, {}},
      {"a write that does not hold", "A1B2", true, false, {"A1B2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting first gives the row an empty write list; the failure switch is set afterwards so
    // that the reset can't undo it.
    platform::Pasteboard::Sandbox::reset();
    platform::Pasteboard::Sandbox::setWritesFail(c.writesFail);
    EXPECT_EQ(OrvaneSDKPublic::copyTextToClipboardWithText(c.text), c.expected);
    EXPECT_EQ(platform::Pasteboard::Sandbox::writes(), c.writes);
  }
  platform::Pasteboard::Sandbox::reset();
  platform::Pasteboard::Sandbox::setContents("kept");
  // The form without text answers false and must leave the existing contents in place.
  EXPECT_FALSE(OrvaneSDKPublic::copyTextToClipboard());
  EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), "kept");
}

// Store.

class StoreDelegate : public OVAdDelegate {
 public:
  // Claims just the store callback, so the facade can tell that this delegate wants the store
  // result.
  bool respondsToSelector(std::string_view selector) const override {
    return selector == "ovAppStoreOpenDidFinishWithResult:error:";
  }
  void ovAppStoreOpenDidFinishWithResult(int64_t result,
                                         const std::optional<Error>& error) override {
    results.push_back(result);
    // A missing error is stored as 0, which keeps results and codes the same length, one entry per
    // callback.
    codes.push_back(error ? error->code : 0);
  }
  std::vector<int64_t> results;
  std::vector<int64_t> codes;
};

TEST_F(OrvaneSDKPublicDeviceTest, TheGamesStorePageReportsToTheAdDelegate) {
  struct Case {
    const char* name;
    Json document;
    std::vector<std::string> opened;
    int64_t result;
    int64_t code;
  };
  // Without an id nothing is opened and the delegate hears result 2 with error code 5. With an id
  // but no view controller to present from, the page is opened by URL: the host comes from the
  // environment set in SetUp, "de" from the locale, and "id1234567" from AppstoreId. That row
  // reports result 0 and no error.
  const std::vector<Case> cases = {
      {"no id configured", {{"app_name", "Orvane Quest"}}, {}, 2, 5},
      {"an id, nothing to present from",
       {{"app_name", "Orvane Quest"}, {"AppstoreId", "1234567"}},
       {"itms-apps://store.test/de/app/id1234567"},
       0,
       0},
  };
  platform::Locale::setCurrent(platform::Locale("de_DE", "Europe/Berlin"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeBundleConfig(env.dataDirectory() / "bundle", c.document);
    auto& facade = OrvaneSDKPublic::sharedInstance();
    // The facade is a shared instance that outlives the first row, so the rewritten document has
    // to be loaded explicitly to take effect.
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfig());
    platform::Application::Sandbox::reset();
    // A fresh delegate per row means the one-element comparisons below check for exactly one
    // report.
    auto delegate = std::make_shared<StoreDelegate>();
    facade.setAdDelegate(delegate);
    facade.openGameAppStore();
    env.runUntilIdle();
    std::vector<std::string> opened;
    for (const auto& request : platform::Application::Sandbox::openURLRequests()) {
      opened.push_back(request.url);
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(delegate->results, std::vector<int64_t>{c.result});
    EXPECT_EQ(delegate->codes, std::vector<int64_t>{c.code});
  }
}

TEST_F(OrvaneSDKPublicDeviceTest, TheReviewRequestGoesToTheSystem) {
  makeFacade().requestAppStoreReview();
  EXPECT_EQ(platform::StoreReviewController::Sandbox::requestCount(), 1);
}

// Push, debug mode and the lifecycle manager.

TEST_F(OrvaneSDKPublicDeviceTest, WithoutThePushServicesTheAnswersAreNeutral) {
  auto& facade = makeFacade();
  // Starts empty, so a callback that never ran can be told apart from one that answered NoData;
  // granted below works the same way. Both are checked without running the loop, so the answers
  // must come before the call returns.
  std::optional<platform::BackgroundFetchResult> fetch;
  facade.handleRemoteNotification({{"aps", Json::object()}},
                                  [&](platform::BackgroundFetchResult result) { fetch = result; });
  EXPECT_EQ(fetch, platform::BackgroundFetchResult::NoData);
  std::optional<bool> granted;
  facade.requestNotificationPermissionWithCompletion(
      [&](bool answer, const std::optional<Error>&) { granted = answer; });
  EXPECT_EQ(granted, false);
  facade.handleNotificationTap({{"gcm.message_id", "1"}}, nullptr);
  EXPECT_FALSE(facade.isFCMNotification({{"gcm.message_id", "1"}}));
  // The remaining calls pass if they return normally: completions are optional, even when no
  // service is there to answer.
  facade.handleRemoteNotification(Json::object(), nullptr);
  facade.requestNotificationPermissionWithCompletion(nullptr);
}

// Records the two operations the facade should send to this service and answers them with NewData
// and true, the opposite of the neutral answers given without services. The other overrides are
// empty and exist to complete the interface.
struct RecordingFirebase : OVFirebaseManagerByName {
  using Slice = OVFirebaseManagerByName;
  static constexpr const char* kClassName = "OVFirebaseManager";
  std::vector<std::string> calls;

  void initializeFirebaseIfNeeded() override {}
  void reportAppVersionEventsOnLaunch() override {}
  void logEvent(const std::string&, const Json&) override {}
  void logEvent(const std::string&, const Json&, EventCompletion) override {}
  void setUserProperty(const std::optional<std::string>&, const std::string&) override {}
  void setUserId(const std::optional<std::string>&) override {}
  void reportConfiguredFirebaseEventForLevelWin(int64_t) override {}
  void setAPNSToken(const std::optional<std::string>&) override {}
  void handleAPNSRegistrationFailure(const Error&) override {}
  void handleRemoteNotification(const Json& userInfo, FetchCompletion completion) override {
    calls.push_back("remote " + userInfo.dump());
    if (completion) completion(platform::BackgroundFetchResult::NewData);
  }
  bool isFCMInitialized() const override { return true; }
  void initializeFirebaseMessagingWithCompletion(MessagingCompletion) override {}
  void initializeFirebaseMessagingWithTargetViewController(std::optional<std::string>,
                                                           MessagingCompletion) override {}
  std::optional<std::string> getCurrentFCMToken() const override { return std::nullopt; }
  void getFCMTokenWithCompletion(MessagingCompletion) override {}
  void requestNotificationPermissionWithCompletion(PermissionCompletion completion) override {
    calls.push_back("permission");
    if (completion) completion(true, std::nullopt);
  }
  void handleNotificationTap(const Json&) override {}
  void handleNotificationTap(const Json&, std::shared_ptr<platform::ui::ViewController>) override {}
  // Answers false for everything, so a true answer from the facade must have come from the push
  // service fake.
  bool isFCMNotification(const Json&) const override { return false; }
};

// Takes taps and the question whether a notification is an FCM one. It recognises one by the
// presence of the gcm.message_id key, whatever its value.
struct RecordingPushService : KVFCMPushServiceByName {
  using Slice = KVFCMPushServiceByName;
  static constexpr const char* kClassName = "KVFCMPushService";
  std::vector<std::string> calls;
  // Kept so the test can check that the very same view controller object was handed through.
  std::shared_ptr<platform::ui::ViewController> tappedFrom;

  void handleNotificationTap(
      const Json& userInfo, std::shared_ptr<platform::ui::ViewController> viewController) override {
    calls.push_back("tap " + userInfo.dump());
    tappedFrom = std::move(viewController);
  }
  bool isFCMNotification(const Json& userInfo) const override {
    return userInfo.contains("gcm.message_id");
  }
};

TEST_F(OrvaneSDKPublicDeviceTest, ThePushOperationsReachTheirServices) {
  auto& facade = makeFacade();
  // The fakes are installed after the facade exists, so this test passes only if services are
  // looked up at the time of a call and not stored at creation.
  test::FakeSlice<RecordingFirebase> firebase;
  test::FakeSlice<RecordingPushService> push;
  std::optional<platform::BackgroundFetchResult> fetch;
  facade.handleRemoteNotification({{"k", 1}},
                                  [&](platform::BackgroundFetchResult result) { fetch = result; });
  EXPECT_EQ(fetch, platform::BackgroundFetchResult::NewData);
  std::optional<bool> granted;
  facade.requestNotificationPermissionWithCompletion(
      [&](bool answer, const std::optional<Error>&) { granted = answer; });
  EXPECT_EQ(granted, true);
  // Compares the full list, so order counts and a duplicate forward would fail. dump() without
  // arguments writes compact JSON, hence no spaces.
  EXPECT_EQ(firebase->calls, (std::vector<std::string>{"remote {\"k\":1}", "permission"}));

  auto from = std::make_shared<platform::ui::ViewController>();
  facade.handleNotificationTap({{"gcm.message_id", "7"}}, from);
  EXPECT_EQ(push->calls, std::vector<std::string>{"tap {\"gcm.message_id\":\"7\"}"});
  EXPECT_EQ(push->tappedFrom, from);
  EXPECT_TRUE(facade.isFCMNotification({{"gcm.message_id", "7"}}));
  EXPECT_FALSE(facade.isFCMNotification({{"aps", Json::object()}}));
}

TEST_F(OrvaneSDKPublicDeviceTest, DebugModeAndTheLifecycleManagerAreTheSharedOnes) {
  auto& facade = makeFacade();
  EXPECT_FALSE(facade.isDebugModeEnabled());
  // Called statically but read back through the instance, which shows that the mode is shared
  // state.
  OrvaneSDKPublic::enableDebugMode();
  EXPECT_TRUE(facade.isDebugModeEnabled());
  // Comparing addresses proves it is the same object and not an equal copy.
  EXPECT_EQ(&OrvaneSDKPublic::lifecycleManager(), &OVLifecycleManager::sharedManager());
  EXPECT_TRUE(facade.getDeviceInfo().is_object());
  EXPECT_TRUE(facade.getDetailedDeviceInfo().is_object());
}

// The country.

TEST_F(OrvaneSDKPublicDeviceTest, TheCountryIsFetchedAtCreationAndThenAnsweredFromTheCache) {
  // Registered before makeFacade(), since the request goes out as soon as the facade is created.
  server.on("GET", kGeoPath, Response::json(geoAnswer("US")));
  auto& facade = makeFacade();
  ASSERT_TRUE(answered(1));
  const auto request = server.requestsTo(kGeoPath).front();
  EXPECT_EQ(request.param("app_name"), "Orvane Quest");
  EXPECT_EQ(request.param("channel"), "iOS");
  EXPECT_EQ(request.param("version"), "2.4.1");
  EXPECT_FALSE(request.param("ip"));
  // The request arriving doesn't mean the reply has been handled, so this polls; until then the
  // main thread gets an empty string.
  ASSERT_TRUE(env.runUntil([&] { return facade.fetchIPGeo() == "US"; }));
  EXPECT_EQ(facade.fetchIPGeo(), "US");
  env.runUntilIdle();
  EXPECT_EQ(server.requestsTo(kGeoPath).size(), 1u) << "answered from the cache";
}

TEST_F(OrvaneSDKPublicDeviceTest, WithoutAnAppNameTheEngineNameIsSent) {
  server.on("GET", kGeoPath, Response::json(geoAnswer("JP")));
  // The empty document has no app_name, which leaves the bundle's KRTName as the value to send.
  makeFacade(Json::object());
  ASSERT_TRUE(answered(1));
  EXPECT_EQ(server.requestsTo(kGeoPath).front().param("app_name"), "krt-game");
}

TEST_F(OrvaneSDKPublicDeviceTest, TheCountryAndTheBuyRowAreAnsweredByName) {
  server.on("GET", kGeoPath, Response::json(geoAnswer("US")));
  makeFacade();
  facade::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  for (const char* selector : {"-fetchIPGeo", "-getNetworkInfo", "-launchInAppPurchase:"}) {
    EXPECT_TRUE(registry.responds("OrvaneSDKPublic", selector)) << selector;
  }
  auto byName = platform::ClassRegistry::instance<OrvaneSDKPublicByName>("OrvaneSDKPublic");
  ASSERT_TRUE(byName);
  ASSERT_TRUE(env.runUntil([&] { return byName->fetchIPGeo() == "US"; }));

  env.log().clear();
  registry.call("OrvaneSDKPublic", "-launchInAppPurchase:", {"coins.100"});
  registry.call("OrvaneSDKPublic", "-launchInAppPurchase:", {42});  // not a product id: nothing
  env.runUntilIdle();
  // Counts the launch lines because a plain contains() would not notice an extra launch caused by
  // the numeric argument 42.
  size_t launched = 0;
  for (const auto& line : env.log().lines()) {
    if (line.find("[OrvaneSDKPublic] 发起内购: ") != std::string::npos) ++launched;
  }
  EXPECT_EQ(launched, 1u);
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] 发起内购: coins.100"));
}

TEST_F(OrvaneSDKPublicDeviceTest, ASlowServerNeverHoldsTheMainThread) {
  // A held reply is kept back until release() is called, so the fetch stays open for as long as
  // the test needs.
  server.on("GET", kGeoPath, Response::json(geoAnswer("BR")).held());
  auto& facade = makeFacade();
  ASSERT_TRUE(env.runUntil([&] { return server.heldCount() == 1; }));
  env.log().clear();
  const auto onMain = std::chrono::steady_clock::now();
  EXPECT_EQ(facade.fetchIPGeo(), "");
  // The main thread must get its empty answer at once instead of waiting for the held reply; 500
  // ms leaves slack for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - onMain, std::chrono::milliseconds(500));
  EXPECT_TRUE(env.runUntil([&] { return env.log().contains("❌ fetchIPGeo失败: 返回空字符串"); }));
  EXPECT_EQ(server.requestsTo(kGeoPath).size(), 1u) << "the fetch under way is not repeated";

  // Off the main thread the caller waits for the fetch under way.
  std::atomic<bool> calling{false};
  // The flags are atomic because both threads use them while running. offMain is a plain string,
  // read here only after join() has ordered the write before the read.
  std::atomic<bool> done{false};
  std::string offMain;
  const auto started = std::chrono::steady_clock::now();
  std::thread caller([&] {
    calling = true;
    platform::dispatch::mainQueue().async([] {});  // the test's loop looks again
    offMain = facade.fetchIPGeo();
    done = true;
    platform::dispatch::mainQueue().async([] {});
  });
  ASSERT_TRUE(env.runUntil([&] { return calling.load(); }));
  EXPECT_FALSE(done.load()) << "waiting for the fetch";
  EXPECT_EQ(server.release(kGeoPath), 1u);
  ASSERT_TRUE(env.runUntil([&] { return done.load(); }));
  caller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
      << "the answer ended the wait";
  EXPECT_EQ(offMain, "BR");
  EXPECT_EQ(facade.fetchIPGeo(), "BR");
}

TEST_F(OrvaneSDKPublicDeviceTest, AQueueTaskWaitsForTheFetchUnderWay) {
  // The 200 ms delay keeps the fetch open when the queue task asks, so a call that didn't wait
  // would yield an empty string instead of FR.
  server.on("GET", kGeoPath,
            Response::json(geoAnswer("FR")).delayed(std::chrono::milliseconds(200)));
  auto& facade = makeFacade();
  std::optional<std::string> country;
  platform::dispatch::globalQueue().async([&] { country = facade.fetchIPGeo(); });
  ASSERT_TRUE(env.runUntil([&] { return country.has_value(); }));
  EXPECT_EQ(*country, "FR");
}

TEST_F(OrvaneSDKPublicDeviceTest, OffTheMainThreadTheWaitIsBounded) {
  // The reply stays held until the caller has given up, so the time limit is what ends the wait.
  server.on("GET", kGeoPath, Response::json(geoAnswer("BR")).held());
  auto& facade = makeFacade();
  ASSERT_TRUE(env.runUntil([&] { return server.heldCount() == 1; }));
  std::atomic<bool> done{false};
  // A starting value that fetchIPGeo() would not return, so the empty string checked later must
  // really come from the call.
  std::string offMain = "unset";
  std::chrono::steady_clock::duration waited{};
  std::thread caller([&] {
    const auto started = std::chrono::steady_clock::now();
    offMain = facade.fetchIPGeo();
    waited = std::chrono::steady_clock::now() - started;
    done = true;
    platform::dispatch::mainQueue().async([] {});
  });
  ASSERT_TRUE(env.runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
  caller.join();
  EXPECT_EQ(offMain, "");
  // The lower bound allows 10% for timer inaccuracy and shows that the caller did wait; the upper
  // bound allows three extra seconds for scheduling.
  EXPECT_GE(waited, std::chrono::duration<double>(OrvaneSDKPublic::kIPGeoWaitSeconds * 0.9));
  EXPECT_LT(waited, std::chrono::duration<double>(OrvaneSDKPublic::kIPGeoWaitSeconds + 3));
  server.releaseAll();
}

TEST_F(OrvaneSDKPublicDeviceTest, AFailedFetchIsTriedAgainByTheNextCall) {
  // Four ways for a fetch to yield no country: an HTTP error, a nonzero code in a normal reply, a
  // success code without the country, and a connection closed without an answer.
  const std::vector<std::pair<const char*, Response>> failures = {
      {"server error", Response::json({{"code", 500}, {"message", "busy"}}, 500)},
      {"refused answer", Response::json({{"code", 1}, {"message", "no"}})},
      {"no country", Response::json({{"code", 0}, {"data", Json::object()}})},
      {"connection dropped", Response::dropped()},
  };
  server.on("GET", kGeoPath, failures.front().second);
  auto& facade = makeFacade();
  for (size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(failures[i].first);
    // The earlier fetch has to be over, retries included; otherwise the next call would join it
    // instead of starting a new one.
    ASSERT_TRUE(settled(facade));
    // Taken after settling, because retries make the number of earlier requests unpredictable.
    const size_t asked = server.requestsTo(kGeoPath).size();
    // The next reply is installed before the call that will request it. At i = 0 the server error
    // has already happened and "refused answer" is set up; at i = 3 the dropped connection is past
    // and the reply becomes CN.
    server.on("GET", kGeoPath,
              i + 1 < failures.size() ? failures[i + 1].second : Response::json(geoAnswer("CN")));
    EXPECT_EQ(facade.fetchIPGeo(), "") << "unknown yet; the call asks again";
    ASSERT_TRUE(answered(asked + 1));
  }
  ASSERT_TRUE(settled(facade));
  // The last call in the loop fetched CN, so after settling the country is returned straight away,
  // showing that earlier failures leave no lasting mark.
  EXPECT_EQ(facade.fetchIPGeo(), "CN");
}

}  // namespace
}  // namespace orvane
