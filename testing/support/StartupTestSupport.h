#pragma once

// Fakes of the ads area's start-up classes that the facade reaches by name, for test::FakeSlice:
// the IronSource and MAX start-ups, the two interstitial managers and the interstitial scene
// manager. Each notes its calls, in order, in one journal shared by all of them. Safe from any
// thread.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/byname/OVInterstitialManagerByName.h"
#include "sdk/facade/byname/OVInterstitialSceneManagerByName.h"
#include "sdk/facade/byname/OVIronsourceManagerByName.h"
#include "sdk/facade/byname/OrvaneMAXManagerByName.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ConsentTestSupport.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane::test {

// The calls the fakes heard, in order, with whether each came on the main thread.
class StartupJournal {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    allOnMain_ = allOnMain_ && platform::dispatch::isMainThread();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& heard : lines_) n += heard == line ? 1 : 0;
    return n;
  }
  bool allOnMain() const {
    std::lock_guard lock(mutex_);
    return allOnMain_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool allOnMain_ = true;
};

using Journal = std::shared_ptr<StartupJournal>;

class FakeIronsourceManager : public OVIronsourceManagerByName {
 public:
  using Slice = OVIronsourceManagerByName;
  static constexpr const char* kClassName = "OVIronsourceManager";
  explicit FakeIronsourceManager(Journal journal) : journal_(std::move(journal)) {}
  void initIronSource() override { journal_->add("initIronSource"); }

 private:
  Journal journal_;
};

// MAX's start-up: the completion is kept until the test answers it (or answered at once with the
// geography it was told).
class FakeMAXManager : public OrvaneMAXManagerByName {
 public:
  using Slice = OrvaneMAXManagerByName;
  static constexpr const char* kClassName = "OrvaneMAXManager";
  explicit FakeMAXManager(Journal journal) : journal_(std::move(journal)) {}

  void setTermsAndPrivacyPolicyFlowSettings(
      const OVMAXTermsAndPrivacyPolicyFlowSettings& settings) override {
    std::lock_guard lock(mutex_);
    settings_.push_back(settings);
    journal_->add("setTermsAndPrivacyPolicyFlowSettings");
  }
  void initMAX() override { journal_->add("initMAX"); }
  void initMAXWithCompletion(InitCompletion completion) override {
    journal_->add("initMAXWithCompletion");
    std::lock_guard lock(mutex_);
    completions_.push_back(std::move(completion));
  }

  // Answers every waiting start with the geography.
  void finish(OVMAXConsentFlowUserGeography geography) {
    std::vector<InitCompletion> waiting;
    {
      std::lock_guard lock(mutex_);
      waiting.swap(completions_);
    }
    for (auto& completion : waiting) completion(geography);
  }
  std::vector<OVMAXTermsAndPrivacyPolicyFlowSettings> settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
  }

 private:
  Journal journal_;
  mutable std::mutex mutex_;
  std::vector<InitCompletion> completions_;
  std::vector<OVMAXTermsAndPrivacyPolicyFlowSettings> settings_;
};

// An interstitial manager under either name.
class FakeInterstitialManager : public OVInterstitialManagerByName {
 public:
  using Slice = OVInterstitialManagerByName;
  void showInterAd(const std::optional<std::string>& scene) override {
    std::lock_guard lock(mutex_);
    scenes_.push_back(scene.value_or(""));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> scenes_;
};

struct FakeIronSourceInterstitial : FakeInterstitialManager {
  static constexpr const char* kClassName = "OVInterstitialManager";
};
struct FakeMAXInterstitial : FakeInterstitialManager {
  static constexpr const char* kClassName = "OrvaneMAXInterstitialManager";
};

// The scene manager: notes each wiring as "setIronSourceManager:IS", "…:MAX" or "…:nil".
class FakeInterstitialSceneManager : public OVInterstitialSceneManagerByName {
 public:
  using Slice = OVInterstitialSceneManagerByName;
  static constexpr const char* kClassName = "OVInterstitialSceneManager";
  explicit FakeInterstitialSceneManager(Journal journal) : journal_(std::move(journal)) {}

  void setIronSourceManager(std::shared_ptr<OVInterstitialManagerByName> manager) override {
    journal_->add("setIronSourceManager:" + nameOf(manager));
  }
  void setMaxManager(std::shared_ptr<OVInterstitialManagerByName> manager) override {
    journal_->add("setMaxManager:" + nameOf(manager));
  }
  void startSceneManagement() override { journal_->add("startSceneManagement"); }

 private:
  static std::string nameOf(const std::shared_ptr<OVInterstitialManagerByName>& manager) {
    if (!manager) return "nil";
    if (std::dynamic_pointer_cast<FakeIronSourceInterstitial>(manager)) return "IS";
    if (std::dynamic_pointer_cast<FakeMAXInterstitial>(manager)) return "MAX";
    return "other";
  }
  Journal journal_;
};

// All of them, registered for the scope.
struct StartupFakes {
  Journal journal = std::make_shared<StartupJournal>();
  FakeSlice<FakeIronsourceManager> ironSource{journal};
  FakeSlice<FakeMAXManager> max{journal};
  FakeSlice<FakeIronSourceInterstitial> ironSourceInterstitial;
  FakeSlice<FakeMAXInterstitial> maxInterstitial;
  FakeSlice<FakeInterstitialSceneManager> scenes{journal};
};

// A test whose deployment points every server address at one local server, which answers the
// IP-geography lookups the start-up makes.
class LocalServersTest : public OrvaneTest {
 protected:
  static constexpr const char* kGeoPath = "/common/is/ip-geographic-info";

  void SetUp() override {
    ASSERT_TRUE(server.start());
    auto environment = platform::ProcessInfo::environment();
    for (const char* name : {"ORVANE_API_BASE_URL", "ORVANE_DATA_HOST_URL", "ORVANE_IP_GEO_URL",
                             "ORVANE_PUBLIC_GEO_URL"}) {
      environment[name] = server.baseURL();
    }
    environment["ORVANE_EVENT_BASE_URL"] = server.baseURL() + "/event/";
    platform::ProcessInfo::setEnvironment(environment);
    server.on("GET", kGeoPath, Response::json({{"code", 0}, {"data", {{"nation", "中国"}}}}));
  }
  void TearDown() override { server.stop(); }

  HttpTestServer server;
};

// The facade of a launched application whose player has not answered the tracking prompt, with
// the start-up fakes registered and logging on.
class StartupFacadeTest : public LocalServersTest {
 protected:
  void SetUp() override {
    LocalServersTest::SetUp();
    writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
    platform::Device::Sandbox::setTrackingStatus(
        platform::TrackingAuthorizationStatus::NotDetermined);
    ASSERT_TRUE(app.launch());
    facade();
    KVLogUtils::enableLog(true);
    env.runUntilIdle();
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }

  // What the fakes heard, once queued work has run.
  std::vector<std::string> journal() {
    env.runUntilIdle();
    return fakes->journal->lines();
  }
  // A common event property; null when not set.
  static Json commonProperty(const char* key) {
    Json properties = OVThinkingManager::sharedManager().commonEventProperties();
    auto found = properties.find(key);
    return found == properties.end() ? Json() : *found;
  }
  static uint64_t attRequests() { return platform::TrackingAuthorization::Sandbox::requestCount(); }

  // A new process run: the application launched again and the fakes registered again.
  void restartProcess() {
    env.restart();
    platform::Device::Sandbox::setTrackingStatus(
        platform::TrackingAuthorizationStatus::NotDetermined);
    ASSERT_TRUE(app.launch());
    fakes.reset();
    fakes = std::make_unique<StartupFakes>();
  }

  ConsentApplication app;
  std::unique_ptr<StartupFakes> fakes = std::make_unique<StartupFakes>();
};

}  // namespace orvane::test
