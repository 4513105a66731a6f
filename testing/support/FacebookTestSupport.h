#pragma once

// Shared pieces of the Facebook tests: the lifecycle manager's Facebook forwarding as a recording
// fake (registered as "OVLifecycleManager" with test::FakeSlice), a Graph "me" answer, the
// start-up switch that carries the level-value mapping, and the captured log lines.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "sdk/account/byname/OVLifecycleManagerByName.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"

namespace orvane::test {

// One forwarded Facebook result: the forwarding operation's name and what it carried.
struct FacebookForward {
  std::string name;
  Json value;                                 // the dictionary, or null
  std::optional<Error> error = std::nullopt;  // for the error forwards
  bool success = false;                       // for the share completion
  std::optional<std::string> message = std::nullopt;
};

// The lifecycle manager's Facebook forwarding, recording each call in order. Safe from any
// thread.
class RecordingFacebookLifecycle : public OVLifecycleManagerByName {
 public:
  using Slice = OVLifecycleManagerByName;
  static constexpr const char* kClassName = "OVLifecycleManager";

  void forwardFacebookLoginSuccess(const Json& userInfo) override {
    add({"loginSuccess", userInfo});
  }
  void forwardFacebookLoginError(const Error& error) override {
    add({"loginError", nullptr, error});
  }
  void forwardFacebookLoginCancel() override { add({"loginCancel", nullptr}); }
  void forwardFacebookUserInfoSuccess(const Json& userInfo) override {
    add({"userInfoSuccess", userInfo});
  }
  void forwardFacebookUserInfoError(const Error& error) override {
    add({"userInfoError", nullptr, error});
  }
  void forwardFacebookShareComplete(bool success,
                                    const std::optional<std::string>& message) override {
    add({"shareComplete", nullptr, std::nullopt, success, message});
  }

  std::vector<FacebookForward> forwards() const {
    std::lock_guard lock(mutex_);
    return forwards_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& forward : forwards()) out.push_back(forward.name);
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    forwards_.clear();
  }

 private:
  void add(FacebookForward forward) {
    std::lock_guard lock(mutex_);
    forwards_.push_back(std::move(forward));
  }

  mutable std::mutex mutex_;
  std::vector<FacebookForward> forwards_;
};

// A Graph "me" answer with the nested picture form.
inline Json facebookProfileAnswer(std::string id = "10001", std::string name = "Ada Lovelace",
                                  std::optional<std::string> email = "ada@example.com") {
  Json answer{
      {"id", std::move(id)},
      {"name", std::move(name)},
      {"picture", {{"data", {{"url", "https://graph.example/pic.jpg?asid=10001&hash=SECRET"}}}}}};
  if (email) answer["email"] = *email;
  return answer;
}

// The server's level-value mapping, stored as the start-up switch that carries it.
inline void applyFacebookLevelMapping(const Json& mapping) {
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(
      KVSDKStartupConfig::configFromDictionary(Json{{"sdk_config_fb_level_event", mapping}}));
}

// Every line the logger has finished so far.
inline std::vector<std::string> finishedLogLines(TestEnvironment& env) {
  env.runUntilIdle();
  KVLogUtils::flushForTesting();
  return env.log().lines();
}

// How many finished lines hold the text.
inline size_t linesContaining(TestEnvironment& env, const std::string& text) {
  size_t count = 0;
  for (const auto& line : finishedLogLines(env)) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

// Lines that hold one of the texts that only a URL's query or fragment carries.
inline std::vector<std::string> linesWithAny(TestEnvironment& env,
                                             const std::vector<std::string>& secrets) {
  std::vector<std::string> found;
  for (const auto& line : finishedLogLines(env)) {
    for (const auto& secret : secrets) {
      if (line.find(secret) != std::string::npos) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

}  // namespace orvane::test
