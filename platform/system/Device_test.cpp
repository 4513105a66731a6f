#include "platform/system/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "platform/system/AdvertisingIdentifierManager.h"
#include "platform/system/Screen.h"
#include "platform/system/TrackingAuthorization.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class DeviceTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Device::Sandbox::reset(); }
  void TearDown() override { Device::Sandbox::reset(); }
};

TEST_F(DeviceTest, FactsComeFromTheProfile) {
  auto& device = Device::currentDevice();
  EXPECT_EQ(device.machineIdentifier(), "iPhone14,7");
  EXPECT_EQ(device.systemName(), "iOS");
  EXPECT_EQ(device.systemVersion(), "17.5");
  EXPECT_EQ(device.name(), "iPhone");
  EXPECT_EQ(device.model(), "iPhone");
  EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::Phone);
  EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
  EXPECT_TRUE(device.isMultitaskingSupported());

  Device::Sandbox::setProfile(DeviceProfile::fromJson({{"modelIdentifier", "iPad13,4"},
                                                       {"systemVersion", "16.1"},
                                                       {"name", "Test iPad"},
                                                       {"userInterfaceIdiom", "pad"}}));
  EXPECT_EQ(device.machineIdentifier(), "iPad13,4");
  EXPECT_EQ(device.systemVersion(), "16.1");
  EXPECT_EQ(device.name(), "Test iPad");
  EXPECT_EQ(device.model(), "iPad");
  EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::Pad);

  // The phone stays the same phone across a restart of the application.
  env.restart();
  EXPECT_EQ(Device::currentDevice().machineIdentifier(), "iPad13,4");
  Device::Sandbox::reset();
  EXPECT_EQ(Device::currentDevice().machineIdentifier(), "iPhone14,7");
}

TEST_F(DeviceTest, BatteryIsUnknownUntilMonitoringIsOn) {
  Device::Sandbox::setBatteryLevel(0.42f);
  Device::Sandbox::setBatteryState(BatteryState::Charging);
  auto& device = Device::currentDevice();
  EXPECT_FALSE(device.isBatteryMonitoringEnabled());
  EXPECT_EQ(device.batteryLevel(), -1);
  EXPECT_EQ(device.batteryState(), BatteryState::Unknown);

  device.setBatteryMonitoringEnabled(true);
  EXPECT_EQ(device.batteryLevel(), 0.42f);
  EXPECT_EQ(device.batteryState(), BatteryState::Charging);
  Device::Sandbox::setBatteryState(BatteryState::Full);
  EXPECT_EQ(device.batteryState(), BatteryState::Full);

  // The switch is the application's own: a new process starts with it off.
  env.restart();
  EXPECT_FALSE(Device::currentDevice().isBatteryMonitoringEnabled());
  EXPECT_EQ(Device::currentDevice().batteryLevel(), -1);
}

TEST_F(DeviceTest, ScreenBoundsFollowTheOrientation) {
  struct Case {
    DeviceOrientation orientation;
    Size bounds;
  };
  const std::vector<Case> cases = {
      {DeviceOrientation::Portrait, {390, 844}},
      {DeviceOrientation::PortraitUpsideDown, {390, 844}},
      {DeviceOrientation::LandscapeLeft, {844, 390}},
      {DeviceOrientation::LandscapeRight, {844, 390}},
      {DeviceOrientation::FaceUp, {390, 844}},
      {DeviceOrientation::Unknown, {390, 844}},
  };
  auto& screen = Screen::mainScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    Device::Sandbox::setOrientation(c.orientation);
    EXPECT_EQ(Device::currentDevice().orientation(), c.orientation);
    EXPECT_EQ(screen.bounds(), (Rect{{0, 0}, c.bounds}));
    EXPECT_EQ(screen.nativeBounds(), (Rect{{0, 0}, {1170, 2532}}));
    EXPECT_EQ(screen.viewMetrics().pixelSize(), (Size{c.bounds.width * 3, c.bounds.height * 3}));
  }
  EXPECT_EQ(screen.scale(), 3);
  EXPECT_EQ(screen.nativeScale(), 3);

  ViewMetrics half{{{0, 0}, {200, 100}}, 2};
  EXPECT_EQ(half.pixelSize(), (Size{400, 200}));
}

TEST_F(DeviceTest, BrightnessIsClampedAndKept) {
  auto& screen = Screen::mainScreen();
  EXPECT_EQ(screen.brightness(), 0.5);
  const std::vector<std::pair<double, double>> cases = {
      {0.75, 0.75},
      {1.5, 1},
      {-0.2, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 1}};
  for (const auto& [set, read] : cases) {
    screen.setBrightness(set);
    EXPECT_EQ(screen.brightness(), read) << set;
  }
  EXPECT_EQ(Device::Sandbox::profile().screenBrightness, 1);
}

// Readers on several threads while the sandbox changes the phone.
TEST_F(DeviceTest, ReadsAreSafeFromAnyThread) {
  // Made before the readers start, as the application does at launch.
  auto& device = Device::currentDevice();
  auto& screen = Screen::mainScreen();
  auto& advertising = AdvertisingIdentifierManager::sharedManager();

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        bool sane = !device.machineIdentifier().empty() && screen.bounds().width() > 0 &&
                    device.identifierForVendor().has_value() &&
                    advertising.advertisingIdentifier().UUIDString().size() == 36 &&
                    static_cast<int>(TrackingAuthorization::trackingAuthorizationStatus()) >= 0;
        if (sane) reads.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    Device::Sandbox::setTrackingStatus(i % 2 ? TrackingAuthorizationStatus::Authorized
                                             : TrackingAuthorizationStatus::Denied);
    Device::Sandbox::setOrientation(i % 3 ? DeviceOrientation::Portrait
                                          : DeviceOrientation::LandscapeLeft);
    screen.setBrightness((i % 10) / 10.0);
    device.setBatteryMonitoringEnabled(i % 2 == 0);
  }
  while (reads.load() < 100) std::this_thread::yield();
  stop.store(true);
  for (auto& reader : readers) reader.join();
  EXPECT_GE(reads.load(), 100);
}

}  // namespace
}  // namespace orvane::platform
