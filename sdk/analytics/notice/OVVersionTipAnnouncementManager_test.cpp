#include "sdk/analytics/notice/OVVersionTipAnnouncementManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ViewTree.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/analytics/notice/OVVersionTipAnnouncementView.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/FakeSlice.h"
#include "testing/support/ByNameFakes.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

namespace ui = platform::ui;
using std::chrono::seconds;

constexpr const char* kMessage = "新版本已上线，修复了若干问题";

class OVVersionTipAnnouncementManagerTest : public ui::test::UITest {
 protected:
  void SetUp() override {
    root = ui::test::named("RootViewController");
    window = show(root);
    switches(std::string("1,") + kMessage);
  }

  OVVersionTipAnnouncementManager& manager() {
    return OVVersionTipAnnouncementManager::sharedManager();
  }
  void switches(const std::string& versionTip) {
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(
        KVSDKStartupConfig::configFromDictionary(Json{{"versionTip", versionTip}}));
    env.runUntilIdle();
  }
  bool shown() { return ui::ViewTree::findText(kMessage) != nullptr; }
  size_t cards() {
    return ui::ViewTree::findAll([](const ui::View& view) {
             return view.className() == "OVVersionTipAnnouncementView";
           })
        .size();
  }
  static void promptEnded() {
    platform::NotificationCenter::defaultCenter().post("OVATTManagerDidCompleteNotification");
  }

  std::shared_ptr<ui::test::NamedController> root;
  std::shared_ptr<ui::Window> window;
};

TEST_F(OVVersionTipAnnouncementManagerTest, TheCardComesSixtySecondsAfterTheSwitches) {
  manager().notifyStartupConfigApplied();
  EXPECT_TRUE(manager().hasPendingDisplay());
  env.advance(seconds(59));
  EXPECT_FALSE(shown());
  env.advance(seconds(1));
  EXPECT_TRUE(shown());
  EXPECT_TRUE(manager().hasShownVersionTipAnnouncement());
  EXPECT_FALSE(manager().hasPendingDisplay());
  auto view = manager().shownView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->superview(), window);
  EXPECT_EQ(view->announcementMessage(), kMessage);
}

TEST_F(OVVersionTipAnnouncementManagerTest, ANewScheduleRestartsTheWait) {
  manager().notifyStartupConfigApplied();
  env.advance(seconds(30));
  manager().scheduleVersionTipAnnouncementAfterATT();
  env.advance(seconds(59));
  EXPECT_FALSE(shown()) << "60 s after the second schedule, not the first";
  env.advance(seconds(1));
  EXPECT_TRUE(shown());
  EXPECT_EQ(cards(), 1u);
}

TEST_F(OVVersionTipAnnouncementManagerTest, APendingTrackingPromptIsWaitedFor) {
  test::FakeSlice<test::FakeATTManager> att(true, true);
  manager().notifyStartupConfigApplied();
  EXPECT_FALSE(manager().hasPendingDisplay());
  env.advance(seconds(600));
  EXPECT_FALSE(shown());

  att->answer();
  promptEnded();
  env.runUntilIdle();
  EXPECT_TRUE(manager().hasPendingDisplay());
  env.advance(seconds(59));
  EXPECT_FALSE(shown());
  env.advance(seconds(1));
  EXPECT_TRUE(shown());
}

TEST_F(OVVersionTipAnnouncementManagerTest, NoPromptToWaitFor) {
  struct Case {
    const char* name;
    bool registered;
    bool available;
    bool notDetermined;
  };
  const Case cases[] = {
      {"no tracking manager", false, false, false},
      {"no prompt on this system", true, false, true},
      {"already answered", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    window = show(root = ui::test::named("RootViewController"));
    std::unique_ptr<test::FakeSlice<test::FakeATTManager>> att;
    if (c.registered) {
      att = std::make_unique<test::FakeSlice<test::FakeATTManager>>(c.available, c.notDetermined);
    }
    manager().notifyStartupConfigApplied();
    env.advance(seconds(60));
    EXPECT_TRUE(shown());
  }
}

TEST_F(OVVersionTipAnnouncementManagerTest, WithoutAKeyWindowItTriesEveryThreeSeconds) {
  window->setHidden(true);
  manager().notifyStartupConfigApplied();
  env.advance(seconds(69));
  EXPECT_FALSE(manager().hasShownVersionTipAnnouncement());
  EXPECT_TRUE(manager().hasPendingDisplay()) << "a retry waits";
  window->makeKeyAndVisible();  // at 69 s: the try at 72 s finds it
  env.advance(seconds(2));
  EXPECT_FALSE(shown());
  env.advance(seconds(1));
  EXPECT_TRUE(shown());
  EXPECT_EQ(cards(), 1u);
  env.advance(seconds(30));
  EXPECT_EQ(cards(), 1u) << "no more tries once shown";
}

TEST_F(OVVersionTipAnnouncementManagerTest, OncePerLaunch) {
  manager().notifyStartupConfigApplied();
  env.advance(seconds(60));
  ASSERT_TRUE(shown());
  manager().notifyStartupConfigApplied();
  promptEnded();
  env.advance(seconds(120));
  EXPECT_EQ(cards(), 1u);
  EXPECT_FALSE(manager().hasPendingDisplay());

  manager().beginLaunchCycle();
  EXPECT_FALSE(manager().hasShownVersionTipAnnouncement());
  manager().notifyStartupConfigApplied();
  env.advance(seconds(60));
  EXPECT_EQ(cards(), 2u);
}

TEST_F(OVVersionTipAnnouncementManagerTest, ANewLaunchCycleCancelsAPendingDisplay) {
  manager().notifyStartupConfigApplied();
  env.advance(seconds(30));
  manager().beginLaunchCycle();
  EXPECT_FALSE(manager().hasPendingDisplay());
  env.advance(seconds(120));
  EXPECT_FALSE(shown());
}

TEST_F(OVVersionTipAnnouncementManagerTest, AnEmptyMessageOrADisabledSwitchShowsNothing) {
  switches("1");
  manager().notifyStartupConfigApplied();
  env.advance(seconds(60));
  EXPECT_EQ(cards(), 0u);
  EXPECT_FALSE(manager().hasShownVersionTipAnnouncement());

  switches(std::string("0,") + kMessage);
  manager().notifyStartupConfigApplied();
  EXPECT_FALSE(manager().hasPendingDisplay()) << "not scheduled while off";

  switches(std::string("1,") + kMessage);
  manager().notifyStartupConfigApplied();
  env.advance(seconds(30));
  switches(std::string("0,") + kMessage);
  env.advance(seconds(30));
  EXPECT_EQ(cards(), 0u) << "switched off before the 60 seconds were up";
}

TEST_F(OVVersionTipAnnouncementManagerTest, TheFacadeReachesItByName) {
  auto& registry = platform::ClassRegistry::shared();
  analytics::registerClasses(registry);
  EXPECT_TRUE(registry.responds("OVVersionTipAnnouncementManager", "+sharedManager"));
  EXPECT_EQ(registry.call("OVVersionTipAnnouncementManager", "-notifyStartupConfigApplied"),
            Json(nullptr));
  env.advance(seconds(60));
  EXPECT_TRUE(shown());
  EXPECT_EQ(registry.call("OVVersionTipAnnouncementManager", "-beginLaunchCycle"), Json(nullptr));
  EXPECT_FALSE(manager().hasShownVersionTipAnnouncement());
}

}  // namespace
}  // namespace orvane
