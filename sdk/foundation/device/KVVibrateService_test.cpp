/*
 * Checks the vibration service against a simulated phone, on a clock that the tests move by hand.
 * A test starts a run, lets queued work happen with `env.runUntilIdle()` or moves time with
 * `env.advance()`, then compares what `HapticsSandbox` recorded and what the run's callbacks left
 * in a shared `Calls`. Times are milliseconds since `start_`, so whole timelines can be compared
 * exactly. The service is a shared instance: the fixture makes it and drops its start-up records
 * before the test body, and a test that needs a new one calls `env.restart()` first. An accepted
 * run plays nothing until the queues have run, so checks made before that see only the run table.
 */
#include "sdk/foundation/device/KVVibrateService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Device.h"
#include "platform/system/HapticsSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::HapticsSandbox;
using std::chrono::milliseconds;
using Timeline = std::vector<std::pair<int64_t, std::string>>;

// What the run told its caller, with the time in milliseconds since the test began.
struct Calls {
  std::vector<std::pair<int64_t, int64_t>> progress;  // time, count
  std::vector<std::string> progressIds;
  std::optional<int64_t> completedAt;
  std::optional<KVVibrateResult> completion;
  // Each callback ands its own thread check into this, so one call off the main thread leaves it
  // false for good. It is also true when no callback came, so it means something only beside a
  // check that one did.
  bool onMain = true;
};

class KVVibrateServiceTest : public test::OrvaneTest {
 protected:
  // Making the service here keeps its five generator prepares and its start line out of the
  // records that the test body compares.
  void SetUp() override {
    service();
    settle();
  }

  KVVibrateService& service() { return KVVibrateService::sharedService(); }

  // Uses the same zero point as `played()`, so callback times and haptic times can be set side by
  // side.
  int64_t now() const {
    return std::chrono::duration_cast<milliseconds>(platform::Clock::monotonic() - start_).count();
  }

  // Runs what is due, then forgets what was played and logged so far.
  void settle() {
    // The queues must run before the clearing; work still queued would otherwise leave its records
    // and log lines in the next check.
    env.runUntilIdle();
    HapticsSandbox::clearRecords();
    env.log().clear();
  }

  // Takes away only the Core Haptics support; the feedback generators go on playing.
  static void withoutHaptics() {
    platform::Device::Sandbox::update([](auto& profile) { profile.supportsHaptics = false; });
  }

  // What the phone played, each with its time: "impact:<style>", "selection",
  // "notification:<type>", "sound:<id>", "haptic:<seconds>".
  Timeline played() const {
    // Only feedback the user would feel or hear gets in. Prepares, engine steps and player stops
    // are left out, and a failed call is skipped, so a player whose start failed does not count as
    // a haptic.
    Timeline timeline;
    for (const auto& record : HapticsSandbox::records()) {
      const auto at = std::chrono::duration_cast<milliseconds>(record.at - start_).count();
      if (record.details.contains("failed")) continue;
      if (record.kind == "impact") {
        timeline.emplace_back(at, format("impact:%@", record.details["style"]));
      } else if (record.kind == "selection") {
        timeline.emplace_back(at, "selection");
      } else if (record.kind == "notification") {
        timeline.emplace_back(at, format("notification:%@", record.details["type"]));
      } else if (record.kind == "systemSound") {
        timeline.emplace_back(at, format("sound:%@", record.details["id"]));
      } else if (record.kind == "playerStart") {
        timeline.emplace_back(at, format("haptic:%@", record.details["duration"]));
      }
    }
    return timeline;
  }

  // Unlike `played()`, this keeps every record in order, with "!" after the kind of a failed call,
  // for tests about the sequence of engine and generator calls.
  std::vector<std::string> kinds() const {
    std::vector<std::string> kinds;
    for (const auto& record : HapticsSandbox::records()) {
      kinds.push_back(record.kind + (record.details.contains("failed") ? "!" : ""));
    }
    return kinds;
  }

  // The callback shares ownership of `calls`, so the results outlive the run that holds the
  // callback. It also holds the fixture's `this` for `now()`, so it must not be called after the
  // test has ended.
  KVVibrateService::Progress progressInto(const std::shared_ptr<Calls>& calls) {
    return [this, calls](const std::string& id, int64_t count) {
      calls->progress.emplace_back(now(), count);
      calls->progressIds.push_back(id);
      calls->onMain = calls->onMain && platform::dispatch::isMainThread();
    };
  }
  KVVibrateService::Completion completionInto(const std::shared_ptr<Calls>& calls) {
    return [this, calls](const KVVibrateResult& result) {
      calls->completedAt = now();
      calls->completion = result;
      calls->onMain = calls->onMain && platform::dispatch::isMainThread();
    };
  }

  // Starts `config` with both callbacks and returns its id.
  std::string start(const KVVibrateConfig& config, const std::shared_ptr<Calls>& calls) {
    const auto result =
        service().vibrateWithConfig(config, progressInto(calls), completionInto(calls));
    // An `ASSERT_` macro returns without a value and cannot be used in a function that returns a
    // string, so a refused start is reported and the test goes on with whatever id came back.
    EXPECT_TRUE(result.success);
    return result.vibrateId;
  }

  // Log lines can come from work that is still queued, so the queues run first. This also plays
  // any step that is due at the current time, but it does not move the clock.
  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // Taken when the fixture is constructed, before `SetUp`. Tests that restart the environment and
  // then compare times must set it again.
  platform::Clock::Duration start_ = platform::Clock::monotonic();
};

// A repeat config of intensity 1. `duration` is in milliseconds and is also the interval between
// buzzes, with 0 meaning one second; a `repeatCount` of 0 loops until cancelled and a negative one
// buzzes once.
KVVibrateConfig repeating(double duration, int64_t repeatCount, KVVibrateType type = 1) {
  KVVibrateConfig config = KVVibrateConfig::configWithType(type, 1);
  config.mode = KVVibrateModeRepeat;
  config.duration = duration;
  config.repeatCount = repeatCount;
  return config;
}

TEST_F(KVVibrateServiceTest, CreationPreparesTheFiveGenerators) {
  // `SetUp` has already made a service and cleared its records, so a restart is needed for the
  // `service()` call below to make another one.
  env.restart();
  HapticsSandbox::clearRecords();
  service();
  // Read before the queues have run, so the prepares have to happen while the service is being
  // made.
  EXPECT_EQ(kinds(),
            (std::vector<std::string>{"prepare", "prepare", "prepare", "prepare", "prepare"}));
  EXPECT_TRUE(logged("INFO [Background] [AD] KVVibrateService initialized"));
  EXPECT_TRUE(service().isVibrateSupported());
  EXPECT_EQ(service().activeVibrationsCount(), 0);
  EXPECT_EQ(service().description(), format("<KVVibrateService: %p> activeVibrations:0",
                                            static_cast<const void*>(&service())));
}

// Each refused config must give the same error code in the returned result and in the completion,
// leave an error line and play nothing.
TEST_F(KVVibrateServiceTest, Refusals) {
  struct Case {
    const char* name;
    std::optional<KVVibrateConfig> config;
    int64_t code;
    const char* message;
    const char* line;
  };
  // The fragment for the negative element comes from the config's own description, so the log line
  // has to show the pattern that was turned down.
  const std::vector<Case> cases = {
      {"no config", std::nullopt, -1000, "震动配置不能为空",
       "ERROR [Background] [AD] Vibrate failed: config is nil"},
      {"type 0 without duration", KVVibrateConfig::configWithType(0, 1), -1001, "震动配置无效",
       "ERROR [Background] [AD] Vibrate failed: invalid config <KVVibrateConfig: "},
      {"negative element", KVVibrateConfig::configWithPattern({100, -5}, 1), -1001, "震动配置无效",
       "模式:模式震动 频率:[100,-5] 重复:1次"},
      {"empty pattern", KVVibrateConfig::configWithPattern({}, 1), -1001, "震动配置无效",
       "Vibrate failed: invalid config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settle();
    std::optional<KVVibrateResult> heard;
    // The lambda writes to a local of this loop round and `heard` is read before the queues run,
    // so a completion that was merely queued would fail the check.
    const auto result =
        service().vibrateWithConfig(c.config, [&](const KVVibrateResult& r) { heard = r; });
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, c.code);
    EXPECT_EQ(result.errorMessage, c.message);
    ASSERT_TRUE(heard) << "at once, on the caller's thread";
    EXPECT_EQ(heard->errorCode, c.code);
    EXPECT_TRUE(logged(c.line));
    EXPECT_TRUE(played().empty());
  }
  EXPECT_EQ(service().vibrateWithType(0, 1).errorCode, -1001);
}

TEST_F(KVVibrateServiceTest, RunIdsAndTheStartLine) {
  const auto result = service().vibrateWithDuration(200);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.errorCode, 0);
  const std::string& id = result.vibrateId;
  // The parts add up to 8 + 36 + 1 + 10 = 55 characters, which is why the UUID is cut at offset 8
  // and the suffix starts at 8 + 36 = 44.
  ASSERT_EQ(id.size(), std::string("vibrate_").size() + 36 + 1 + 10);
  EXPECT_EQ(id.substr(0, 8), "vibrate_");
  EXPECT_TRUE(platform::UUID::isValid(id.substr(8, 36)));
  // Parsing the UUID and printing it again must give the same text, so the id has to carry it in
  // the library's own letter case.
  EXPECT_EQ(id.substr(8, 36), platform::UUID::fromString(id.substr(8, 36))->UUIDString());
  EXPECT_EQ(id.substr(44), "_1767225600");
  EXPECT_TRUE(logged("INFO [Background] [AD] Starting vibration with ID: " + id +
                     ", config: 类型:轻微 强度:中等 模式:单次 时长:200ms"));
  // Nothing moves the clock between the two starts, so the UUID part has to tell the ids apart.
  EXPECT_NE(service().vibrateWithDuration(200).vibrateId, id);
}

// Follows one precise buzz from start to end: 200 ms becomes an event of 0.2 s, the run stays
// pending for that time and completes at 200, not at 199.
TEST_F(KVVibrateServiceTest, ASingleBuzzWithADurationPlaysThePreciseHaptic) {
  auto calls = std::make_shared<Calls>();
  KVVibrateConfig config = KVVibrateConfig::configWithType(KVVibrateTypeHeavy, 2);
  config.duration = 200;
  const std::string id = start(config, calls);
  // The run enters the table during the starting call, so it already has a status although its
  // first step has not been played.
  EXPECT_EQ(service().getVibrateStatus(id), "运行中");
  env.runUntilIdle();
  // The order matters here: both engine handlers are in place before the engine starts, and the
  // player is made only after its pattern exists.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"engineCreate", "playsHapticsOnly", "resetHandler",
                                               "stoppedHandler", "engineStart", "pattern",
                                               "playerCreate", "playerStart"}));
  const auto starts = HapticsSandbox::records("playerStart");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].details, (Json{{"duration", 0.2}, {"intensity", 1.0}, {"sharpness", 1.0}}));
  EXPECT_EQ(service().activeVibrationsCount(), 1);

  env.advance(milliseconds(199));
  EXPECT_FALSE(calls->completion);
  env.advance(milliseconds(1));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(*calls->completedAt, 200);
  EXPECT_TRUE(calls->completion->success);
  EXPECT_EQ(calls->completion->vibrateId, id);
  EXPECT_TRUE(calls->onMain);
  // The end of the run stops its player as well; the event's own length is not relied on to drop
  // it.
  EXPECT_EQ(kinds().back(), "playerStop");
  EXPECT_EQ(service().getVibrateStatus(id), "不存在");
  EXPECT_EQ(service().activeVibrationsCount(), 0);
  EXPECT_TRUE(logged("INFO [Background] [AD] Vibration completed with ID: " + id));
}

// The requested 4 ms would be an event of 0.004 s; the lower bound raises it to 10 ms, so 0.01 s
// is played.
TEST_F(KVVibrateServiceTest, AShortBuzzLastsAtLeastTenMilliseconds) {
  service().vibrateWithDuration(4);
  env.runUntilIdle();
  EXPECT_EQ(played(), (Timeline{{0, "haptic:0.01"}}));
}

// Without a duration there is nothing to wait for, so the buzz, the completion and the removal of
// the run all happen at time 0.
TEST_F(KVVibrateServiceTest, ASelectionTickWithoutDurationCompletesAtOnce) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(KVVibrateConfig::configWithType(KVVibrateTypeSelection, 1), calls);
  env.runUntilIdle();
  EXPECT_EQ(played(), (Timeline{{0, "selection"}}));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(*calls->completedAt, 0);
  EXPECT_EQ(service().getVibrateStatus(id), "不存在");
  EXPECT_TRUE(HapticsSandbox::records("engineCreate").empty()) << "no duration, no engine";
}

// Intensity counts only for type 4, where 0, 1 and 2 choose the same feedback as types 0, 1 and 2.
// Intensity 3 of that type and the unknown type 9 play nothing, while types 5 and 6 share one
// notification.
TEST_F(KVVibrateServiceTest, TheFeedbackOfEachType) {
  struct Case {
    KVVibrateType type;
    KVVibrateIntensity intensity;
    std::vector<std::string> feedback;
  };
  const std::vector<Case> cases = {
      {0, 1, {"impact:0"}},
      {1, 0, {"impact:1"}},
      {2, 0, {"impact:2", "sound:4095"}},
      {3, 2, {"selection"}},
      {4, 0, {"impact:0"}},
      {4, 1, {"impact:1"}},
      {4, 2, {"impact:2", "sound:4095"}},
      {4, 3, {}},
      {5, 1, {"notification:0"}},
      {6, 1, {"notification:0"}},
      {7, 1, {"notification:1"}},
      {8, 1, {"notification:2"}},
      {9, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(format("type %ld intensity %ld", c.type, c.intensity));
    settle();
    // Calls the step directly on the test's thread, with no run and no queue in between, so the
    // records are there as soon as it returns.
    service().performVibrateWithType(c.type, c.intensity);
    std::vector<std::string> feedback;
    for (const auto& [at, what] : played()) feedback.push_back(what);
    EXPECT_EQ(feedback, c.feedback);
    // Each generator is prepared right before it fires.
    const auto records = HapticsSandbox::records();
    // A case with no feedback may leave no records at all, so there is no first record to look at.
    if (!c.feedback.empty()) {
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.front().kind, "prepare");
    }
  }
}

TEST_F(KVVibrateServiceTest, TheShortcuts) {
  struct Case {
    // A call through a member pointer cannot use the default argument, so each shortcut is always
    // given a completion here.
    KVVibrateResult (KVVibrateService::*shortcut)(KVVibrateService::Completion);
    const char* feedback;
  };
  const std::vector<Case> cases = {
      {&KVVibrateService::vibrateSuccess, "notification:0"},
      {&KVVibrateService::vibrateWarning, "notification:1"},
      {&KVVibrateService::vibrateError, "notification:2"},
      {&KVVibrateService::vibrateSelection, "selection"},
      {&KVVibrateService::vibrateImpact, "impact:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feedback);
    settle();
    // The lambda holds this by reference, so the run must complete within this loop round; it
    // does, as none of the shortcuts sets a duration.
    bool completed = false;
    EXPECT_TRUE((service().*c.shortcut)([&](const KVVibrateResult&) { completed = true; }).success);
    env.runUntilIdle();
    EXPECT_EQ(played(), (Timeline{{0, c.feedback}}));
    EXPECT_TRUE(completed);
  }
}

// With no hardware support the engine is refused before it is created, which is why no
// "engineCreate" may appear. The 300 ms heavy buzz then becomes one impact and one system sound at
// time 0.
TEST_F(KVVibrateServiceTest, HardwareWithoutHapticsUsesTheGenerators) {
  withoutHaptics();
  EXPECT_FALSE(service().isHapticFeedbackSupported());
  std::optional<Error> error;
  EXPECT_FALSE(service().prepareHapticEngineIfNeeded(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "com.orvanesdk.vibrate");
  EXPECT_EQ(error->code, -1100);
  EXPECT_EQ(error->localizedDescription(), "当前设备不支持 Core Haptics");

  KVVibrateConfig config = KVVibrateConfig::configWithType(KVVibrateTypeHeavy, 2);
  config.duration = 300;
  service().vibrateWithConfig(config);
  env.runUntilIdle();
  EXPECT_EQ(played(), (Timeline{{0, "impact:2"}, {0, "sound:4095"}}));
  EXPECT_TRUE(HapticsSandbox::records("engineCreate").empty());
  EXPECT_TRUE(
      logged("WARNING [Background] [AD] Core Haptics unavailable, fallback to system vibration: "
             "当前设备不支持 Core Haptics"));
}

// Breaks one stage of the precise haptic at a time. Whatever the stage, the same medium impact
// must play instead, with a warning that names the stage.
TEST_F(KVVibrateServiceTest, EachCoreHapticsFailureFallsBackToTheGenerators) {
  const Error failure("com.apple.CoreHaptics", -4805, "Server interrupted");
  struct Case {
    const char* name;
    void (*script)(std::optional<Error>);
    const char* line;
  };
  const std::vector<Case> cases = {
      {"engine creation", &HapticsSandbox::setEngineCreationError,
       "Core Haptics unavailable, fallback to system vibration: Server interrupted"},
      {"engine start", &HapticsSandbox::setEngineStartError,
       "Core Haptics unavailable, fallback to system vibration: Server interrupted"},
      {"pattern", &HapticsSandbox::setPatternError,
       "Core Haptics pattern creation failed, fallback to system vibration: Server interrupted"},
      {"player creation", &HapticsSandbox::setPlayerCreationError,
       "Core Haptics player creation failed, fallback to system vibration: Server interrupted"},
      {"player start", &HapticsSandbox::setPlayerStartError,
       "Core Haptics start failed, fallback to system vibration: Server interrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    // Each case has to begin without the error of the one before; an engine creation error left in
    // place would stop the pattern case before it reached its pattern.
    HapticsSandbox::reset();
    start_ = platform::Clock::monotonic();
    service();
    settle();
    // Set only after the service exists and its records are cleared, so the failure meets the buzz
    // below and nothing earlier.
    c.script(failure);
    auto calls = std::make_shared<Calls>();
    KVVibrateConfig config = KVVibrateConfig::configWithType(KVVibrateTypeMedium, 1);
    config.duration = 120;
    start(config, calls);
    env.runUntilIdle();
    EXPECT_EQ(played(), (Timeline{{0, "impact:1"}}));
    EXPECT_TRUE(logged(std::string("WARNING [Background] [AD] ") + c.line));
    // The run goes on as usual.
    env.advance(milliseconds(120));
    ASSERT_TRUE(calls->completion);
    EXPECT_TRUE(calls->completion->success);
    // The run's step timer sets the end, not the player, so the run still takes its full 120 ms
    // though no player was started.
    EXPECT_EQ(*calls->completedAt, 120);
  }
}

// A player whose stop fails must still leave the player table; otherwise each later stop of this
// id would try it again.
TEST_F(KVVibrateServiceTest, AFailedStopIsLoggedAndThePlayerDropped) {
  HapticsSandbox::setPlayerStopError(Error("com.apple.CoreHaptics", -4805, "Stop refused"));
  const auto id = service().vibrateWithDuration(50).vibrateId;
  env.runUntilIdle();
  env.advance(milliseconds(50));
  EXPECT_TRUE(
      logged("WARNING [Background] [AD] Core Haptics stop failed for " + id + ": Stop refused"));
  settle();
  service().stopPreciseHapticForVibrateId(id);
  // Failed calls are recorded too, so an empty list means that no stop was even tried and the
  // player is really gone.
  EXPECT_TRUE(HapticsSandbox::records("playerStop").empty()) << "already dropped";
}

// The first run is over at 30 ms before the second begins. The second reuses the engine, hence one
// creation, but starts it again, hence two starts.
TEST_F(KVVibrateServiceTest, TheEngineIsMadeOnceAndStartedForEachBuzz) {
  service().vibrateWithDuration(30);
  env.runUntilIdle();
  env.advance(milliseconds(30));
  service().vibrateWithDuration(30);
  env.runUntilIdle();
  EXPECT_EQ(HapticsSandbox::records("engineCreate").size(), 1u);
  EXPECT_EQ(HapticsSandbox::records("engineStart").size(), 2u);
  EXPECT_EQ(HapticsSandbox::records("playsHapticsOnly").front().details["value"], true);
}

// The first buzz is there only to get an engine made, since creating the service does not make
// one.
TEST_F(KVVibrateServiceTest, TheSystemsResetPreparesTheEngineAgainAndItsStopIsLogged) {
  service().vibrateWithDuration(30);
  env.advance(milliseconds(30));
  settle();
  HapticsSandbox::resetEngines();
  env.runUntilIdle();
  // There is no "engineCreate" after the reset: the existing engine is started again. The reset
  // handler may queue its work, so the queues run before this check.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"systemReset", "engineStart"}));
  HapticsSandbox::stopEngines(platform::HapticEngineStoppedReason::ApplicationSuspended);
  EXPECT_TRUE(logged("WARNING [Background] [AD] Core Haptics engine stopped, reason: 2"));
}

// The interval falls back to 1000 ms, giving buzzes at 0, 1000 and 2000. Progress comes with each
// buzz, and the run completes with the last one instead of waiting one more interval.
TEST_F(KVVibrateServiceTest, RepeatModeWithoutDurationRepeatsOncePerSecond) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(repeating(0, 3), calls);
  env.advance(std::chrono::seconds(5));
  EXPECT_EQ(played(), (Timeline{{0, "impact:1"}, {1000, "impact:1"}, {2000, "impact:1"}}));
  EXPECT_EQ(calls->progress,
            (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1000, 2}, {2000, 3}}));
  EXPECT_EQ(calls->progressIds, (std::vector<std::string>(3, id)));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(*calls->completedAt, 2000) << "right after the third buzz";
  EXPECT_TRUE(calls->onMain);
}

// The 250 ms serve twice, as the length of each event and as the gap between starts. The second
// buzz starts at 250 and the run completes at that same moment.
TEST_F(KVVibrateServiceTest, RepeatModeWithADurationBuzzesPreciselyAtThatInterval) {
  auto calls = std::make_shared<Calls>();
  start(repeating(250, 2), calls);
  env.advance(std::chrono::seconds(2));
  EXPECT_EQ(played(), (Timeline{{0, "haptic:0.25"}, {250, "haptic:0.25"}}));
  EXPECT_EQ(*calls->completedAt, 250);
}

// The count is 1 after the first buzz, which already ends the run, so it completes at 0 and the
// one-second interval is never used.
TEST_F(KVVibrateServiceTest, ANegativeRepeatCountBuzzesOnce) {
  auto calls = std::make_shared<Calls>();
  start(repeating(0, -1), calls);
  env.advance(std::chrono::seconds(3));
  EXPECT_EQ(played().size(), 1u);
  EXPECT_EQ(calls->progress.size(), 1u);
  EXPECT_EQ(*calls->completedAt, 0);
}

TEST_F(KVVibrateServiceTest, ALoopRunsUntilCancelled) {
  auto calls = std::make_shared<Calls>();
  KVVibrateConfig config = KVVibrateConfig::configWithType(4, 1);
  config.duration = 500;
  config.mode = KVVibrateModeRepeat;
  config.repeatCount = 0;
  const auto id = start(config, calls);
  env.advance(milliseconds(4999));
  // Buzzes fall at 0, 500 and so on up to 4500, which makes ten; the eleventh would come at 5000,
  // one millisecond later.
  EXPECT_EQ(calls->progress.size(), 10u);
  EXPECT_EQ(service().activeVibrationsCount(), 1);

  EXPECT_TRUE(service().cancelVibrateWithId(id));
  EXPECT_TRUE(logged("INFO [Background] [AD] Cancelling vibration with ID: " + id));
  // The first cancel took the run out of the table, so the id is now as unknown as one that was
  // never given out.
  EXPECT_FALSE(service().cancelVibrateWithId(id));
  EXPECT_EQ(service().getVibrateStatus(id), "不存在");
  env.advance(std::chrono::seconds(10));
  EXPECT_EQ(calls->progress.size(), 10u);
  EXPECT_FALSE(calls->completion) << "a cancelled run does not complete";
  EXPECT_EQ(service().activeVibrationsCount(), 0);
  // Every precise buzz started by the loop must have its stop by now, so no player is left under
  // the cancelled id.
  EXPECT_EQ(HapticsSandbox::records("playerStop").size(),
            HapticsSandbox::records("playerStart").size());
}

// With {100, 50, 100} the first round buzzes at 0, pauses at 100, buzzes at 150 and ends at 250,
// where the second round begins at once. Progress counts whole rounds, after the wait of their
// last element, so it comes at 250 and 500.
TEST_F(KVVibrateServiceTest, APatternPlaysItsBuzzesAndPausesAndRepeats) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(KVVibrateConfig::configWithPattern({100, 50, 100}, 2), calls);
  env.advance(std::chrono::seconds(2));
  // Even elements buzz (the generators, never the precise haptic); each element is the wait.
  EXPECT_EQ(played(),
            (Timeline{{0, "impact:0"}, {150, "impact:0"}, {250, "impact:0"}, {400, "impact:0"}}));
  EXPECT_EQ(calls->progress, (std::vector<std::pair<int64_t, int64_t>>{{250, 1}, {500, 2}}));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(*calls->completedAt, 500);
  EXPECT_EQ(calls->completion->vibrateId, id);
  EXPECT_TRUE(HapticsSandbox::records("engineCreate").empty());
}

TEST_F(KVVibrateServiceTest, PatternRepeatCounts) {
  struct Case {
    int64_t repeatCount;
    size_t rounds;  // within 10 s of a 1 s pattern
    bool completes;
  };
  const std::vector<Case> cases = {{-1, 1, true}, {1, 1, true}, {3, 3, true}, {0, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repeatCount);
    env.restart();
    start_ = platform::Clock::monotonic();
    service();
    auto calls = std::make_shared<Calls>();
    start(KVVibrateConfig::configWithPattern({400, 600}, c.repeatCount), calls);
    env.advance(milliseconds(9999));
    // At 9999 ms the endless case has finished nine rounds of 400 + 600 ms; the tenth ends at
    // 10000, hence `rounds - 1`.
    EXPECT_EQ(calls->progress.size(), c.completes ? c.rounds : c.rounds - 1);
    EXPECT_EQ(calls->completion.has_value(), c.completes);
    // Ends the endless case, whose callbacks hold this fixture; for the completed cases there is
    // nothing left to cancel.
    service().cancelAllVibrations();
  }
}

// Two buzzes come before the pause at 1500. The resume at 1500 + 3000 = 4500 buzzes at once and
// then at 5500 and 6500, so the counts 3, 4 and 5 finish the run.
TEST_F(KVVibrateServiceTest, PauseStopsTheChainAndResumeStartsItOverWithTheCountKept) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(repeating(1000, 5), calls);
  env.advance(milliseconds(1500));  // buzzes at 0 and 1000
  EXPECT_TRUE(service().pauseVibrateWithId(id));
  EXPECT_TRUE(logged("INFO [Background] [AD] Pausing vibration with ID: " + id));
  EXPECT_EQ(service().getVibrateStatus(id), "已暂停");
  EXPECT_FALSE(service().resumeVibrateWithId("vibrate_unknown"));
  env.advance(milliseconds(3000));  // the pending step at 2000 finds the run paused
  EXPECT_EQ(played().size(), 2u);
  // The step timer fired at 2000 without arming another, but its entry stays with the run until
  // the run ends, and that entry is what gets counted.
  EXPECT_EQ(service().activeVibrationsCount(), 1) << "still counts as pending";

  EXPECT_TRUE(service().resumeVibrateWithId(id));
  EXPECT_TRUE(logged("INFO [Background] [AD] Resuming vibration with ID: " + id));
  EXPECT_FALSE(service().resumeVibrateWithId(id)) << "running already";
  EXPECT_EQ(service().getVibrateStatus(id), "运行中");
  // Goes well past the expected end, so that a sixth buzz would show up in the timeline.
  env.advance(milliseconds(10000));
  // Again from the first step at 4500, counting on from 2.
  const auto timeline = played();
  ASSERT_EQ(timeline.size(), 5u);
  EXPECT_EQ(timeline[2].first, 4500);
  EXPECT_EQ(timeline[4].first, 6500);
  EXPECT_EQ(calls->progress.back(), (std::pair<int64_t, int64_t>{6500, 5}));
  ASSERT_TRUE(calls->completion) << "the callbacks stay with the run";
  EXPECT_EQ(*calls->completedAt, 6500);
}

// Checking the run's state alone would not be enough here. When the old step fires at 1000 the run
// is running again, and only its outdated chain number keeps it from adding a second series of
// buzzes.
TEST_F(KVVibrateServiceTest, AResumeBeforeThePausedStepFiresLeavesOneChain) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(repeating(1000, 0), calls);
  env.advance(milliseconds(400));
  ASSERT_TRUE(service().pauseVibrateWithId(id));
  ASSERT_TRUE(service().resumeVibrateWithId(id));  // at 400, while the step of 1000 is pending
  env.advance(milliseconds(3000));
  // Buzzes at 0, then the new chain at 400, 1400, 2400, 3400; the old chain's 1000 never plays.
  std::vector<int64_t> times;
  for (const auto& [at, what] : played()) times.push_back(at);
  EXPECT_EQ(times, (std::vector<int64_t>{0, 400, 1400, 2400, 3400}));
  service().cancelVibrateWithId(id);
}

// The round cut off by the pause at 120 is never counted. After the resume at 1120 the pattern
// buzzes at 1120 and 1420 and ends its round at 1520, which gives the first progress and the next
// round's first buzz.
TEST_F(KVVibrateServiceTest, APausedPatternResumesFromItsFirstStep) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(KVVibrateConfig::configWithPattern({100, 200, 100}, 0), calls);
  env.advance(milliseconds(120));  // buzz at 0, now in the pause
  ASSERT_TRUE(service().pauseVibrateWithId(id));
  env.advance(milliseconds(1000));
  ASSERT_TRUE(service().resumeVibrateWithId(id));
  env.advance(milliseconds(450));
  std::vector<int64_t> times;
  for (const auto& [at, what] : played()) times.push_back(at);
  EXPECT_EQ(times, (std::vector<int64_t>{0, 1120, 1420, 1520}));
  EXPECT_EQ(calls->progress, (std::vector<std::pair<int64_t, int64_t>>{{1520, 1}}));
}

// Pausing holds back further buzzes, and a single run has none left. Its timer still ends it at
// 300 ms without a resume.
TEST_F(KVVibrateServiceTest, APausedSingleBuzzStillCompletes) {
  auto calls = std::make_shared<Calls>();
  const auto id = start(KVVibrateConfig::configWithDuration(300), calls);
  // Without this the first step would not have run, there would be no timer yet and the pause
  // would be refused.
  env.runUntilIdle();
  EXPECT_TRUE(service().pauseVibrateWithId(id));
  env.advance(milliseconds(300));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(service().getVibrateStatus(id), "不存在");
}

TEST_F(KVVibrateServiceTest, RunControlRefusesWhatItCannotDo) {
  EXPECT_FALSE(service().cancelVibrateWithId("vibrate_unknown"));
  EXPECT_FALSE(service().pauseVibrateWithId("vibrate_unknown"));
  EXPECT_FALSE(service().resumeVibrateWithId("vibrate_unknown"));
  // A run whose first step has not run has no timer yet.
  const auto id = service().vibrateWithDuration(100).vibrateId;
  // The refusal leaves the run as it was: the first step then plays as usual and the later pause
  // finds it.
  EXPECT_FALSE(service().cancelVibrateWithId(id));
  EXPECT_FALSE(service().pauseVibrateWithId(id));
  env.runUntilIdle();
  EXPECT_TRUE(service().pauseVibrateWithId(id));
  // A paused run can be cancelled directly, with no resume before it.
  EXPECT_TRUE(service().cancelVibrateWithId(id));
}

TEST_F(KVVibrateServiceTest, CancellingEverything) {
  // All three pending runs share this one `Calls`, so a completion from any of them would show in
  // the check below.
  auto calls = std::make_shared<Calls>();
  start(repeating(300, 0), calls);
  start(KVVibrateConfig::configWithPattern({100, 100}, 0), calls);
  start(KVVibrateConfig::configWithDuration(1000), calls);
  service().vibrateWithType(KVVibrateTypeSelection, 1);  // completes at once
  env.runUntilIdle();
  EXPECT_EQ(service().activeVibrationsCount(), 3);
  EXPECT_EQ(service().cancelAllVibrations(), 3);
  // `logged()` also runs the queues, so the player stops queued by the cancel have happened before
  // the records are counted.
  EXPECT_TRUE(logged("INFO [Background] [AD] Cancelling all vibrations, count: 3"));
  EXPECT_EQ(service().activeVibrationsCount(), 0);
  const auto before = played().size();
  env.advance(std::chrono::seconds(5));
  EXPECT_EQ(played().size(), before);
  EXPECT_FALSE(calls->completion);
  // Only the 300 ms repeat and the 1000 ms single buzz have players; the pattern plays through the
  // generators and has none to stop.
  EXPECT_EQ(HapticsSandbox::records("playerStop").size(), 2u);
  EXPECT_EQ(service().cancelAllVibrations(), 0);
}

TEST_F(KVVibrateServiceTest, StatusTexts) {
  EXPECT_EQ(service().getVibrateStatus(std::nullopt), std::nullopt);
  // An empty id is looked up like any other and not found, while a missing id gets no text at all.
  EXPECT_EQ(service().getVibrateStatus(""), "不存在");
  EXPECT_EQ(service().getVibrateStatus("vibrate_unknown"), "不存在");
  const auto id = service().vibrateWithDuration(100).vibrateId;
  EXPECT_EQ(service().getVibrateStatus(id), "运行中");
  env.runUntilIdle();
  service().pauseVibrateWithId(id);
  EXPECT_EQ(service().getVibrateStatus(id), "已暂停");
  service().cancelVibrateWithId(id);
  // Cancelling removes the run, so its status is that of an unknown id and not the text for a
  // cancelled run.
  EXPECT_EQ(service().getVibrateStatus(id), "不存在");
}

// A pattern of one element buzzes at 0, waits its 50 ms and completes when that wait is over.
TEST_F(KVVibrateServiceTest, TheMakersStartTheirRuns) {
  auto calls = std::make_shared<Calls>();
  EXPECT_TRUE(service().vibrateWithPattern({50}, 1, completionInto(calls)).success);
  env.advance(milliseconds(50));
  ASSERT_TRUE(calls->completion);
  EXPECT_EQ(*calls->completedAt, 50);
  EXPECT_EQ(played(), (Timeline{{0, "impact:0"}}));
}

}  // namespace
}  // namespace orvane
