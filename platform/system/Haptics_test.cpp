#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/Device.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/system/HapticEngine.h"
#include "platform/system/HapticsSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using Record = HapticsSandbox::Record;
using Records = std::vector<Record>;

class HapticsTest : public test::OrvaneTest {
 protected:
  static std::shared_ptr<HapticPattern> buzz(double duration = 0.2) {
    return HapticPattern::withEvents({{HapticEvent::Type::Continuous, 0, duration, 0.65, 0.25}});
  }
};

TEST_F(HapticsTest, GeneratorsAndTheSystemSoundAreRecordedInOrder) {
  ImpactFeedbackGenerator heavy(ImpactFeedbackStyle::Heavy);
  SelectionFeedbackGenerator selection;
  NotificationFeedbackGenerator notification;
  heavy.prepare();
  heavy.impactOccurred();
  playSystemSound(kSystemSoundVibrate);
  selection.prepare();
  selection.selectionChanged();
  notification.prepare();
  notification.notificationOccurred(NotificationFeedbackType::Warning);

  EXPECT_EQ(HapticsSandbox::records(),
            (Records{{"prepare", {{"generator", "impact"}, {"style", 2}}},
                     {"impact", {{"style", 2}}},
                     {"systemSound", {{"id", 4095}}},
                     {"prepare", {{"generator", "selection"}}},
                     {"selection"},
                     {"prepare", {{"generator", "notification"}}},
                     {"notification", {{"type", 1}}}}));
  EXPECT_EQ(HapticsSandbox::records("impact").size(), 1u);
  HapticsSandbox::clearRecords();
  EXPECT_TRUE(HapticsSandbox::records().empty());
}

TEST_F(HapticsTest, AnEnginePlaysAPatternWhereTheHardwareCan) {
  EXPECT_TRUE(HapticEngine::capabilitiesForHardware().supportsHaptics);
  std::optional<Error> error;
  auto engine = HapticEngine::make(&error);
  ASSERT_TRUE(engine);
  EXPECT_FALSE(error);
  EXPECT_EQ(engine->start(), std::nullopt);
  EXPECT_TRUE(engine->isRunning());
  auto player = engine->createPlayerWithPattern(buzz(0.5), &error);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->startAtTime(0), std::nullopt);
  EXPECT_EQ(player->stopAtTime(0), std::nullopt);
  engine->stop();
  EXPECT_FALSE(engine->isRunning());
  EXPECT_EQ(HapticsSandbox::records(),
            (Records{{"engineCreate"},
                     {"engineStart"},
                     {"pattern", {{"events", 1}}},
                     {"playerCreate"},
                     {"playerStart", {{"duration", 0.5}, {"intensity", 0.65}, {"sharpness", 0.25}}},
                     {"playerStop"},
                     {"engineStop"}}));
  HapticsSandbox::clearRecords();

  // A pad (and a phone without the hardware) makes no engine.
  Device::Sandbox::setProfile(DeviceProfile::pad());
  EXPECT_FALSE(HapticEngine::capabilitiesForHardware().supportsHaptics);
  EXPECT_EQ(HapticEngine::make(&error), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, HapticEngine::kErrorDomain);
  EXPECT_EQ(error->code, HapticEngine::kErrorNotSupported);
  EXPECT_EQ(HapticEngine::make(), nullptr) << "without an error out";
  EXPECT_EQ(HapticsSandbox::records(),
            (Records{{"engineCreate", {{"failed", true}}}, {"engineCreate", {{"failed", true}}}}));
}

TEST_F(HapticsTest, EveryCallIsRecordedWithItsTime) {
  const auto start = Clock::monotonic();
  auto engine = HapticEngine::make();
  ASSERT_TRUE(engine);
  engine->setPlaysHapticsOnly(true);
  EXPECT_TRUE(engine->playsHapticsOnly());
  engine->setResetHandler([] {});
  engine->setStoppedHandler([](HapticEngineStoppedReason) {});
  env.advance(std::chrono::milliseconds(250));
  ASSERT_EQ(engine->start(), std::nullopt);
  HapticsSandbox::stopEngines(HapticEngineStoppedReason::IdleTimeout);
  HapticsSandbox::resetEngines();

  const auto records = HapticsSandbox::records();
  EXPECT_EQ(records, (Records{{"engineCreate"},
                              {"playsHapticsOnly", {{"value", true}}},
                              {"resetHandler"},
                              {"stoppedHandler"},
                              {"engineStart"},
                              {"systemStop", {{"reason", 3}}},
                              {"systemReset"}}));
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[3].at - start, std::chrono::milliseconds(0));
  EXPECT_EQ(records[4].at - start, std::chrono::milliseconds(250));
  EXPECT_EQ(records[6].at - start, std::chrono::milliseconds(250));
  // The time is not part of what a record is.
  EXPECT_EQ(records[0],
            (Record{"engineCreate", Json::object(), records[0].at + std::chrono::hours(1)}));
}

TEST_F(HapticsTest, EachStepFailsAsScripted) {
  const Error failure("com.apple.CoreHaptics", -4805, "Server interrupted");
  auto engine = HapticEngine::make();
  ASSERT_TRUE(engine);
  std::optional<Error> error;

  HapticsSandbox::setEngineCreationError(failure);
  EXPECT_EQ(HapticEngine::make(&error), nullptr);
  EXPECT_EQ(error, failure);
  HapticsSandbox::setEngineCreationError(std::nullopt);

  HapticsSandbox::setEngineStartError(failure);
  EXPECT_EQ(engine->start(), failure);
  EXPECT_FALSE(engine->isRunning());

  HapticsSandbox::setPatternError(failure);
  error.reset();
  EXPECT_EQ(HapticPattern::withEvents({HapticEvent{}}, &error), nullptr);
  EXPECT_EQ(error, failure);
  HapticsSandbox::setPatternError(std::nullopt);
  EXPECT_EQ(HapticPattern::withEvents({}, &error), nullptr);
  EXPECT_EQ(error->code, HapticEngine::kErrorInvalidPattern);

  HapticsSandbox::setPlayerCreationError(failure);
  error.reset();
  EXPECT_EQ(engine->createPlayerWithPattern(buzz(), &error), nullptr);
  EXPECT_EQ(error, failure);
  EXPECT_EQ(engine->createPlayerWithPattern(nullptr, &error), nullptr);
  HapticsSandbox::setPlayerCreationError(std::nullopt);

  auto player = engine->createPlayerWithPattern(buzz());
  ASSERT_TRUE(player);
  HapticsSandbox::setPlayerStartError(failure);
  HapticsSandbox::setPlayerStopError(failure);
  EXPECT_EQ(player->startAtTime(0), failure);
  EXPECT_EQ(player->stopAtTime(0), failure);

  auto records = HapticsSandbox::records();
  ASSERT_EQ(records.size(), 12u);
  EXPECT_EQ(records[0], (Record{"engineCreate"}));
  EXPECT_EQ(records[1], (Record{"engineCreate", {{"failed", true}}}));
  EXPECT_EQ(records[2], (Record{"engineStart", {{"failed", true}}}));
  EXPECT_EQ(records[3], (Record{"pattern", {{"events", 1}, {"failed", true}}}));
  EXPECT_EQ(records[4], (Record{"pattern", {{"events", 0}, {"failed", true}}}));
  EXPECT_EQ(records[5], (Record{"pattern", {{"events", 1}}}));
  EXPECT_EQ(records[6], (Record{"playerCreate", {{"failed", true}}}));
  EXPECT_EQ(records[7], (Record{"playerCreate", {{"failed", true}}}));
  EXPECT_EQ(records[8], (Record{"pattern", {{"events", 1}}}));
  EXPECT_EQ(records[9], (Record{"playerCreate"}));
  EXPECT_EQ(records[10].kind, "playerStart");
  EXPECT_EQ(records[10].details["failed"], true);
  EXPECT_EQ(records[11], (Record{"playerStop", {{"failed", true}}}));

  HapticsSandbox::reset();
  EXPECT_EQ(player->startAtTime(0), std::nullopt);
  EXPECT_TRUE(HapticEngine::make());
}

TEST_F(HapticsTest, TheSystemResetsAndStopsEnginesOnItsOwnThread) {
  auto engine = HapticEngine::make();
  ASSERT_TRUE(engine);
  ASSERT_EQ(engine->start(), std::nullopt);
  int resets = 0;
  std::vector<HapticEngineStoppedReason> stops;
  engine->setResetHandler([&] { ++resets; });
  engine->setStoppedHandler([&](HapticEngineStoppedReason reason) { stops.push_back(reason); });

  HapticsSandbox::resetEngines();
  EXPECT_FALSE(engine->isRunning());
  EXPECT_EQ(resets, 0) << "not on the caller's thread";
  env.runUntilIdle();
  EXPECT_EQ(resets, 1);

  HapticsSandbox::stopEngines(HapticEngineStoppedReason::AudioSessionInterrupt);
  env.runUntilIdle();
  EXPECT_EQ(
      stops,
      (std::vector<HapticEngineStoppedReason>{HapticEngineStoppedReason::AudioSessionInterrupt}));

  // A dropped engine hears nothing.
  engine->setResetHandler(nullptr);
  engine.reset();
  HapticsSandbox::resetEngines();
  env.runUntilIdle();
  EXPECT_EQ(resets, 1);
}

}  // namespace
}  // namespace orvane::platform
