#pragma once

// Shared pieces of the event pipeline's tests: a local event server with the deployment pointed
// at it, a configuration document and main bundle, and stand-ins for the re-login dialog and the
// ThinkingData gateway (testing/support/ByNameFakes.h, installed with test::FakeSlice).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/ProcessInfo.h"
#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/events/KVEventReportService.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ByNameFakes.h"

namespace orvane::test {

inline constexpr const char* kSignKey = "EvtSignKey-16chr";
inline constexpr const char* kConfigToken = "cfg-event-token-0123456789";
inline constexpr const char* kAddPath = "/event/api/v1/event/add";
inline constexpr const char* kInitPath = "/event/api/v1/event/init";
inline constexpr const char* kGeoPath = "/common/is/ip-geographic-info";

class EventPipelineTest : public OrvaneTest {
 protected:
  void SetUp() override {
    env.scheduler().setSettlePeriod(std::chrono::milliseconds(50));
    ASSERT_TRUE(server.start());
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_EVENT_BASE_URL"] = server.baseURL() + "/event/";
    environment["ORVANE_EVENT_SIGN_KEY"] = kSignKey;
    environment["ORVANE_IP_GEO_URL"] = server.baseURL();
    environment["ORVANE_PUBLIC_GEO_URL"] = server.baseURL();
    platform::ProcessInfo::setEnvironment(environment);
    server.on("POST", kAddPath,
              Response::json({{"code", 200}, {"message", "ok"}, {"traceId", "a-1"}}));
    server.on("POST", kInitPath, Response::json(initAnswer()));
    server.on("GET", kGeoPath, Response::json({{"code", 0}, {"data", {{"nation", "中国"}}}}));
    writeBundle();
    startProcess();
  }

  // What every simulated launch sets up before the pipeline runs.
  void startProcess() {
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfigFromPath(configPath_));
  }

  void restart() {
    env.restart();
    startProcess();
  }

  static Json initAnswer(Json config = {{"immediateEventNames", {"level_win"}},
                                        {"periodSeconds", 30},
                                        {"batchSize", 15}}) {
    return {
        {"code", 0}, {"message", "ok"}, {"data", {{"reportConfig", config}, {"traceId", "t-1"}}}};
  }

  static KVEventReportManager& manager() { return KVEventReportManager::sharedManager(); }

  // The pipeline becomes ready: a user is known and the init answer is applied.
  void makeReady(Json config = {{"immediateEventNames", {"level_win"}},
                                {"periodSeconds", 30},
                                {"batchSize", 15}}) {
    platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
    manager().updateWithInitResponse(
        KVEventInitResponse::responseFromDictionary(initAnswer(config)));
    settle();
  }

  // Runs everything queued and waits until every request in flight is answered, except those the
  // server holds; time stands still. Answers are posts and the server wakes the scheduler with
  // each request it records, so the wait ends as soon as that holds.
  void settle() {
    EXPECT_TRUE(env.runUntil([&] {
      return !env.scheduler().hasRunnableWork() &&
             env.scheduler().outstandingExternalWork().size() <= server.heldCount();
    })) << "still in flight: "
        << ::testing::PrintToString(env.scheduler().outstandingExternalWork());
  }

  // Moves virtual time on, then lets the requests it caused finish.
  void advanceSeconds(int seconds) {
    env.advance(std::chrono::seconds(seconds));
    settle();
  }

  void track(const std::vector<std::string>& names) {
    for (const auto& name : names) manager().trackEventWithName(name, {{"w_n", name}});
    settle();
  }

  bool waitForAdds(size_t count) {
    return env.runUntil([&] { return server.requestsTo(kAddPath).size() >= count; },
                        std::chrono::seconds(5));
  }

  std::vector<Json> addBodies() const {
    std::vector<Json> bodies;
    for (const auto& request : server.requestsTo(kAddPath)) {
      bodies.push_back(Json::parse(request.body, nullptr, false));
    }
    return bodies;
  }

  static std::vector<std::string> eventNames(const Json& body) {
    std::vector<std::string> names;
    for (const auto& event : body["events"]) names.push_back(event.value("eventName", ""));
    return names;
  }

  std::filesystem::path cachePath() const {
    return platform::Files::cachesDirectory() / "com.orvanesdk.event" / "events_cache.json";
  }

  std::optional<Json> cacheContent() const {
    auto bytes = platform::Files::readFile(cachePath());
    if (!bytes) return std::nullopt;
    return Json::parse(*bytes, nullptr, false);
  }

  std::vector<std::string> cachedNames() const {
    std::vector<std::string> names;
    if (auto content = cacheContent(); content && content->is_array()) {
      for (const auto& event : *content) names.push_back(event.value("eventName", ""));
    }
    return names;
  }

  void writeBundle() {
    const auto folder = env.dataDirectory() / "bundle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.orvane.demo</string>
  <key>CFBundleShortVersionString</key><string>2.4.1</string>
  <key>CFBundleDisplayName</key><string>Orvane Display</string>
  <key>KRTName</key><string>krt-demo</string>
</dict>
</plist>
)";
    platform::Bundle::setMainBundlePath(folder);
    configPath_ = env.dataDirectory() / "sdk_config_mediation.json";
    std::ofstream(configPath_) << Json{
        {"sdk_version", "1.2.3"},
        {"app_name", "Orvane Demo"},
        {"sdk_app_id", "app-77"},
        {"event_auth_token",
         kConfigToken}}.dump();
  }

  HttpTestServer server;
  std::filesystem::path configPath_;
};

}  // namespace orvane::test
