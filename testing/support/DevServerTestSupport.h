#pragma once

// Shared pieces of the tests that run the SDK's clients against orvane-devserver in the test's
// process: the deployment's keys and addresses pointed at the server, the configuration document
// and main bundle the clients read, the signed API client configured, and waits that let the
// requests in flight finish while virtual time stands still.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/ProcessInfo.h"
#include "platform/system/Bundle.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/TestEnvironment.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/DevServerSeed.h"

namespace orvane::test {

inline constexpr const char* kDevSignKey = "DevSignKey-16chr";
inline constexpr const char* kDevFallbackKey = "DevFallback-16ch";
inline constexpr const char* kDevPaymentKey = "DevPaymentKey-16";
inline constexpr const char* kDevPaymentIV = "DevPaymentIV-16c";
inline constexpr const char* kDevAppId = "app-77";
inline constexpr const char* kDevEventToken = "cfg-event-token-0123456789";

class DevServerTest : public OrvaneTest {
 protected:
  void TearDown() override {
    if (server) server->stop();
  }

  // The keys the SDK reads from the deployment, and so the server too unless told otherwise.
  static devserver::DevServer::Keys sdkKeys() {
    return {kDevSignKey, kDevFallbackKey, kDevPaymentKey, kDevPaymentIV};
  }

  // Starts the server, points the deployment at it, writes the bundle and configuration the
  // clients read and configures the signed API client.
  void start(devserver::DevServerSeed seed = devserver::DevServerSeed::defaults(),
             std::optional<devserver::DevServer::Keys> keys = std::nullopt) {
    env.scheduler().setSettlePeriod(std::chrono::milliseconds(50));
    server = std::make_unique<devserver::DevServer>(std::move(seed), keys.value_or(sdkKeys()));
    std::string error;
    ASSERT_TRUE(server->start(0, error)) << error;
    auto environment = platform::ProcessInfo::environment();
    for (const char* name : {"ORVANE_API_BASE_URL", "ORVANE_DATA_HOST_URL", "ORVANE_IP_GEO_URL",
                             "ORVANE_PUBLIC_GEO_URL"}) {
      environment[name] = server->baseURL();
    }
    environment["ORVANE_EVENT_BASE_URL"] = server->baseURL() + "/event";
    environment["ORVANE_EVENT_SIGN_KEY"] = kDevSignKey;
    environment["ORVANE_FALLBACK_SIGN_KEY"] = kDevFallbackKey;
    environment["ORVANE_PAYMENT_AES_KEY"] = kDevPaymentKey;
    environment["ORVANE_PAYMENT_AES_IV"] = kDevPaymentIV;
    platform::ProcessInfo::setEnvironment(environment);
    writeBundle();
    LXHTTPService::configureWithProductionURL(server->baseURL(), server->baseURL(), kDevSignKey,
                                              "2.4.1", "1.2.3");
    LXHTTPService::switchToProduction();
  }

  // Runs everything queued and waits until every request in flight is answered; time stands
  // still. Answers come back as posts from the network thread, so the wait ends with the last.
  void settle() {
    EXPECT_TRUE(env.runUntil([&] {
      return !env.scheduler().hasRunnableWork() &&
             env.scheduler().outstandingExternalWork().empty();
    })) << "still in flight: "
        << ::testing::PrintToString(env.scheduler().outstandingExternalWork());
  }

  // The requests the server recorded to `path`, oldest first.
  Json requestsTo(const std::string& path) const {
    Json found = Json::array();
    const Json received = server->receivedRequests();
    for (const auto& entry : received["requests"]) {
      if (entry["path"] == path) found.push_back(entry);
    }
    return found;
  }

  std::unique_ptr<devserver::DevServer> server;

 private:
  void writeBundle() {
    const auto folder = env.dataDirectory() / "bundle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.orvane.demo</string>
  <key>CFBundleShortVersionString</key><string>2.4.1</string>
  <key>KRTName</key><string>krt-demo</string>
</dict>
</plist>
)";
    platform::Bundle::setMainBundlePath(folder);
    const auto config = env.dataDirectory() / "sdk_config_mediation.json";
    std::ofstream(config) << Json{
        {"sdk_version", "1.2.3"},
        {"app_name", "Orvane Demo"},
        {"sdk_app_id", kDevAppId},
        {"event_auth_token",
         kDevEventToken}}.dump();
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfigFromPath(config));
  }
};

}  // namespace orvane::test
