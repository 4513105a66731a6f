#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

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
            (Records{{"engineStart"},
                     {"playerStart", {{"duration", 0.5}, {"intensity", 0.65}, {"sharpness", 0.25}}},
                     {"playerStop"},
                     {"engineStop"}}));

  // A pad (and a phone without the hardware) makes no engine.
  Device::Sandbox::setProfile(DeviceProfile::pad());
  EXPECT_FALSE(HapticEngine::capabilitiesForHardware().supportsHaptics);
  EXPECT_EQ(HapticEngine::make(&error), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, HapticEngine::kErrorDomain);
  EXPECT_EQ(error->code, HapticEngine::kErrorNotSupported);
  EXPECT_EQ(HapticEngine::make(), nullptr) << "without an error out";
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
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (Record{"engineStart", {{"failed", true}}}));
  EXPECT_EQ(records[1].kind, "playerStart");
  EXPECT_EQ(records[1].details["failed"], true);
  EXPECT_EQ(records[2], (Record{"playerStop", {{"failed", true}}}));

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
