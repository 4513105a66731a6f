#pragma once

// Shared pieces of the analytics services' tests: a configuration document on disk, the outside
// services present, and the log read back as one text.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/base/ProcessInfo.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/TestEnvironment.h"

namespace orvane::test {

inline Json taDocument(const Json& taConfig = {{"app_id", "ta-app-1"},
                                               {"server_url", "https://ta.example.test"}},
                       const Json& sdkVersion = "3.1.4") {
  Json document = Json::object();
  if (!sdkVersion.is_null()) document["sdk_version"] = sdkVersion;
  if (!taConfig.is_null()) document["ta_config"] = taConfig;
  return document;
}

class ServicesTest : public OrvaneTest {
 protected:
  ServicesTest() {
    // The country lookups that the event pipeline starts fail at once on a closed local port.
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_IP_GEO_URL"] = "http://127.0.0.1:9";
    environment["ORVANE_PUBLIC_GEO_URL"] = "http://127.0.0.1:9";
    platform::ProcessInfo::setEnvironment(environment);
  }

  // Loads `document` as the bundle configuration.
  void loadConfig(const Json& document) {
    const auto path = env.dataDirectory() / "sdk_config_mediation.json";
    std::ofstream(path, std::ios::trunc) << document.dump();
    ASSERT_TRUE(OVConfigReader::sharedInstance().loadConfigFromPath(path));
  }

  // The application is built with ThinkingData.
  static void integrateThinkingData() {
    platform::vendors::thinkingdata::registerClasses(platform::ClassRegistry::shared());
  }

  static const platform::vendors::CallRecorder& thinkingCalls() {
    return platform::vendors::thinkingdata::ThinkingDataSandbox::recorder();
  }

  // The arguments of every call of that name, in order.
  static std::vector<Json> thinkingArguments(std::string_view name) {
    std::vector<Json> arguments;
    for (const auto& call : thinkingCalls().callsNamed(name)) arguments.push_back(call.arguments);
    return arguments;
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
};

}  // namespace orvane::test
