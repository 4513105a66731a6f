#include "testing/TestEnvironment.h"

#include <httplib.h>

#include <filesystem>
#include <thread>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locale.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Files.h"
#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "testing/HttpTestServer.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;
using platform::Keychain;
using platform::KeychainQuery;
using platform::UserDefaults;

// A service that polls something once a second on its own queue, as many services do.
class PollingService : public std::enable_shared_from_this<PollingService>,
                       public platform::SharedInstance<PollingService> {
 public:
  explicit PollingService(Key) {}
  static PollingService& sharedInstance() { return ref(); }

  void didCreate() { schedule(); }
  int polls() const { return polls_; }
  static int& ticksSeen() {
    static int ticks = 0;  // counts across instances, so a dead instance's tick would show
    return ticks;
  }

 private:
  void schedule() {
    queue_.after(1s, [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        ++self->polls_;
        ++ticksSeen();
        self->schedule();
      }
    });
  }

  dispatch::Queue queue_ = dispatch::Queue::serial("com.orvane.test.polling");
  int polls_ = 0;
};

class TestEnvironmentTest : public OrvaneTest {};

TEST_F(TestEnvironmentTest, ClockZoneAndLocaleAreFixedAndTimeMovesOnlyWhenTold) {
  EXPECT_EQ(platform::Clock::nowMillis(), TestEnvironment::kStartWallMillis);
  EXPECT_EQ(platform::Locale::current().timeZoneIdentifier(), "Asia/Shanghai");
  EXPECT_EQ(platform::Locale::current().localeIdentifier(), "en_US");
  EXPECT_EQ(platform::DateFormat::format(platform::Clock::nowMillis(), "yyyy-MM-dd HH:mm:ss.SSS"),
            "2026-01-01 08:00:00.000");

  env.advance(90s);
  EXPECT_EQ(platform::Clock::nowMillis(), TestEnvironment::kStartWallMillis + 90'000);
}

TEST_F(TestEnvironmentTest, TheHostsOrvaneVariablesNeverReachATest) {
  // ctest starts this binary with some set (testing/CMakeLists.txt); their values are secrets of
  // the host's, so no line here prints one.
  const auto seen = platform::ProcessInfo::environment();
  platform::ProcessInfo::reset();
  const auto host = platform::ProcessInfo::environment();
  size_t hidden = 0;
  for (const auto& [name, value] : host) {
    if (name.starts_with("ORVANE_")) {
      EXPECT_FALSE(seen.contains(name) && seen.at(name) == value)
          << name << " of the host reached the test";
      ++hidden;
    } else {
      EXPECT_TRUE(seen.contains(name) && seen.at(name) == value) << name << " was not kept";
    }
  }
  // The one setting of the environment's own: the country lookup goes to a closed local port.
  ASSERT_TRUE(seen.contains("ORVANE_IP_GEO_URL"));
  EXPECT_EQ(seen.at("ORVANE_IP_GEO_URL"), "http://127.0.0.1:9");
  EXPECT_EQ(seen.size() + hidden, host.size() + 1);
  // What a test sets is what it sees.
  platform::ProcessInfo::setEnvironment({{"ORVANE_EVENT_SIGN_KEY", "set-by-the-test"}});
  EXPECT_EQ(platform::ProcessInfo::environmentValue("ORVANE_EVENT_SIGN_KEY"), "set-by-the-test");
}

TEST_F(TestEnvironmentTest, StoresSurviveARestartAndTheKeychainSurvivesAReinstall) {
  UserDefaults::standardUserDefaults().setString("player-7", "KVUserID");
  UserDefaults::suite("com.orvane.test").setInteger(3, "launches");
  ASSERT_EQ(Keychain::add({"com.kv.orvanesdk", "loginAccessToken",
                           std::string(platform::kSecAttrAccessibleWhenUnlockedThisDeviceOnly),
                           "token-bytes"}),
            platform::errSecSuccess);
  auto saved = platform::Files::documentsDirectory() / "save.json";
  ASSERT_TRUE(platform::Files::writeAtomically(saved, "{}"));

  env.restart(1h);
  EXPECT_EQ(platform::Clock::nowMillis(), TestEnvironment::kStartWallMillis + 3'600'000);
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("KVUserID"), "player-7");
  EXPECT_EQ(UserDefaults::suite("com.orvane.test").integerForKey("launches"), 3);
  EXPECT_TRUE(std::filesystem::exists(saved));

  env.reinstall();
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("KVUserID"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(saved));
  auto found = Keychain::copyMatching(KeychainQuery{"com.kv.orvanesdk", "loginAccessToken"},
                                      platform::KeychainMatchLimit::One);
  ASSERT_EQ(found.status, platform::errSecSuccess);
  EXPECT_EQ(found.items.at(0).data, "token-bytes");
}

TEST_F(TestEnvironmentTest, ARestartDropsQueuedWorkAndNoTornDownServiceIsCalledBack) {
  PollingService::ticksSeen() = 0;
  PollingService::sharedInstance();
  env.advance(3s);
  EXPECT_EQ(PollingService::sharedInstance().polls(), 3);

  env.restart();
  EXPECT_EQ(PollingService::existing(), nullptr);
  env.advance(5s);
  EXPECT_EQ(PollingService::ticksSeen(), 3);

  // The next run's service starts from scratch.
  EXPECT_EQ(PollingService::sharedInstance().polls(), 0);
  env.advance(1s);
  EXPECT_EQ(PollingService::sharedInstance().polls(), 1);
}

TEST_F(TestEnvironmentTest, ARestartForgetsRegisteredClasses) {
  platform::ClassRegistry::shared().registerClass(
      "KVDemo", {{"+answer", [](const std::vector<Json>&) { return Json(42); }}});
  EXPECT_EQ(platform::ClassRegistry::shared().call("KVDemo", "+answer", {}), Json(42));
  env.restart();
  EXPECT_FALSE(platform::ClassRegistry::shared().hasClass("KVDemo"));
}

TEST_F(TestEnvironmentTest, AnHttpRequestCompletesInVirtualTimeWithoutSleeping) {
  HttpTestServer server;
  server.on("GET", "/api/ping", Response::json(Json{{"code", 0}}));
  ASSERT_TRUE(server.start());

  std::optional<int> status;
  std::string body;
  auto work = dispatch::ExternalWork::begin("GET /api/ping");
  std::thread client([&server, work = std::move(work), &status, &body]() mutable {
    httplib::Client http("127.0.0.1", server.port());
    auto result = http.Get("/api/ping");
    int code = result ? result->status : -1;
    std::string text = result ? result->body : std::string();
    work.complete(dispatch::mainQueue(), [code, text, &status, &body] {
      EXPECT_TRUE(dispatch::isMainThread());
      status = code;
      body = text;
    });
  });

  EXPECT_TRUE(env.runUntil([&] { return status.has_value(); }));
  client.join();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(Json::parse(body), (Json{{"code", 0}}));
  EXPECT_EQ(platform::Clock::nowMillis(), TestEnvironment::kStartWallMillis);
  EXPECT_EQ(server.requestsTo("/api/ping").size(), 1u);
}

TEST(TestEnvironmentLifecycle, EachEnvironmentHasItsOwnDataFolderRemovedAfterwards) {
  std::filesystem::path first;
  {
    TestEnvironment env;
    first = env.dataDirectory();
    ASSERT_TRUE(std::filesystem::is_directory(first));
    EXPECT_EQ(platform::Files::dataDirectory(), first);
    ASSERT_TRUE(platform::Files::writeAtomically(platform::Files::cachesDirectory() / "a", "x"));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  TestEnvironment second;
  EXPECT_NE(second.dataDirectory(), first);
  EXPECT_TRUE(platform::Files::readFile(platform::Files::cachesDirectory() / "a") == std::nullopt);
}

TEST(TestEnvironmentLifecycle, DefaultsStartEmptyInEveryEnvironment) {
  {
    TestEnvironment env;
    UserDefaults::standardUserDefaults().setBool(true, "seen");
  }
  TestEnvironment env;
  EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("seen"));
}

}  // namespace
}  // namespace orvane::test
