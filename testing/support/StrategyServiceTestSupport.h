#pragma once

// Shared pieces of the strategy services' tests (ad and game): the signed client pointed at a
// local server, ThinkingData present for the fallback event, and virtual time driven until an
// answer arrives.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "testing/HttpTestServer.h"
#include "testing/support/NetTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane::test {

class StrategyServiceTest : public ServicesTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    integrateThinkingData();
    loadConfig(taDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), "K3y", "1.5",
                                              "2.0");
    LXHTTPService::switchToProduction();
  }
  void TearDown() override { server.stop(); }

  // The properties of every "SDK_STRATEGY_FALLBACK" event reported so far.
  static std::vector<Json> fallbackEvents() {
    std::vector<Json> events;
    for (const Json& call : thinkingArguments("track")) {
      if (call["eventName"] == "SDK_STRATEGY_FALLBACK") events.push_back(call["properties"]);
    }
    return events;
  }

  // Lets virtual time run, five seconds at a step, until `done` holds.
  bool drive(const std::function<bool()>& done, int maxSteps = 100) {
    for (int i = 0; i < maxSteps; ++i) {
      if (env.runUntil(done, std::chrono::milliseconds(50))) return true;
      env.advance(std::chrono::seconds(5));
    }
    return done();
  }

  // The form fields of the only request to `path`; empty unless there was exactly one.
  std::map<std::string, std::string> onlyRequestFields(std::string_view path) const {
    std::map<std::string, std::string> fields;
    const auto requests = server.requestsTo(path);
    EXPECT_EQ(requests.size(), 1u) << path;
    if (requests.size() != 1) return fields;
    EXPECT_EQ(requests[0].method, "POST") << path;
    for (const auto& [name, value] : decodeForm(requests[0].body)) fields[name] = value;
    return fields;
  }

  // The common parameters and signature the signed client adds to every form.
  static void expectSignedForm(const std::map<std::string, std::string>& fields) {
    EXPECT_EQ(fields.at("ver"), "1.5");
    EXPECT_EQ(fields.at("sdk_ver"), "2.0");
    for (const char* common : {"ts", "tz"}) EXPECT_TRUE(fields.count(common)) << common;
    EXPECT_EQ(fields.at("sign").size(), 32u);
  }

  HttpTestServer server;
};

}  // namespace orvane::test
