#include "testing/TestEnvironment.h"

#include <cstdlib>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Locale.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/Singletons.h"
#include "platform/dispatch/Diagnostics.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "platform/system/Files.h"
#include "platform/system/Keychain.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/PathMonitor.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"

namespace orvane::test {

namespace {

// The host's environment without its ORVANE_* variables: those choose the servers the SDK talks
// to and the keys it signs with, and must not change what a test sees. A test that wants one sets
// it through ProcessInfo.
platform::ProcessInfo::Environment isolatedEnvironment() {
  platform::ProcessInfo::reset();
  platform::ProcessInfo::Environment environment = platform::ProcessInfo::environment();
  std::erase_if(environment, [](const auto& entry) { return entry.first.starts_with("ORVANE_"); });
  return environment;
}

std::filesystem::path makeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot create a temporary data folder";
    return {};
  }
  return pattern;
}

}  // namespace

TestEnvironment::TestEnvironment()
    : scheduler_(std::make_shared<platform::dispatch::VirtualScheduler>()),
      log_(std::make_unique<platform::SystemLog::Capture>()),
      defaultsStorage_(std::make_shared<platform::MemoryStorageBackend>()),
      keychainStorage_(std::make_shared<platform::MemoryStorageBackend>()),
      dataDirectory_(makeTemporaryFolder()) {
  platform::SystemLog::reset();
  platform::dispatch::diagnostics().reset();

  scheduler_->setWallTime(std::chrono::milliseconds(kStartWallMillis));
  scheduler_->setFailureHandler(
      [](std::string_view message) { ADD_FAILURE() << "scheduler: " << message; });
  platform::dispatch::Scheduler::install(scheduler_);

  platform::ProcessInfo::setEnvironment(isolatedEnvironment());
  platform::Locale::setCurrent(platform::Locale(kLocale, kTimeZone, {"en-US"}));
  platform::Files::setDataDirectory(dataDirectory_);
  platform::UserDefaults::setStorage(defaultsStorage_);
  platform::UserDefaults::Sandbox::reset();
  platform::Keychain::setStorage(keychainStorage_);
  platform::Keychain::Sandbox::clearFailures();
  platform::Keychain::Sandbox::unlock();
  platform::ClassRegistry::shared().clear();
  platform::PathMonitor::Sandbox::forcePath(
      platform::Path::satisfied(platform::InterfaceType::Wifi));
  // The outside services start fresh for each test and keep what they hold across a restart.
  platform::vendors::thinkingdata::ThinkingDataSandbox::reset();
  platform::vendors::adjust::AdjustSandbox::reset();
  platform::vendors::firebase::FirebaseSandbox::reset();
  platform::vendors::firebase::FirebaseMessagingSandbox::reset();
  platform::UserNotificationCenter::Sandbox::reset();
  platform::RemoteNotifications::Sandbox::reset();
  platform::Device::Sandbox::reset();
}

TestEnvironment::~TestEnvironment() {
  tearDownProcess();
  EXPECT_EQ(platform::dispatch::diagnostics().selfSyncs.load(), expectedSelfSyncs_)
      << "a sync onto a queue already held by the calling thread";

  platform::dispatch::Scheduler::uninstall();
  scheduler_->discardPending();
  platform::ClassRegistry::shared().clear();
  platform::UserDefaults::setStorage(nullptr);
  platform::Keychain::setStorage(nullptr);
  platform::Keychain::Sandbox::clearFailures();
  platform::Keychain::Sandbox::unlock();
  platform::Files::setDataDirectory({});
  platform::Bundle::setMainBundlePath({});
  platform::Bundle::setSDKBundlePath({});
  platform::PathMonitor::Sandbox::clearForcedPath();
  platform::Device::Sandbox::reset();
  platform::Locale::reset();
  platform::ProcessInfo::reset();
  platform::SystemLog::reset();
  log_.reset();

  std::error_code ignored;
  if (!dataDirectory_.empty()) std::filesystem::remove_all(dataDirectory_, ignored);
}

void TestEnvironment::tearDownProcess() {
  // Transfers in flight and queued work die with the process; destructors may queue more, which
  // dies too.
  platform::NetworkThread::shutdown();
  platform::vendors::adjust::AdjustSandbox::joinThreads();
  platform::vendors::firebase::FirebaseMessagingSandbox::joinThreads();
  scheduler_->discardPending();
  platform::Singletons::teardown();
  scheduler_->discardPending();
}

void TestEnvironment::restart(Duration advanceBy) {
  tearDownProcess();
  platform::ClassRegistry::shared().clear();
  if (advanceBy > Duration::zero()) scheduler_->advance(advanceBy);
}

void TestEnvironment::reinstall() {
  restart();
  defaultsStorage_->removeAll();
  platform::Files::removeContents();
  // Deleting the app also forgets its tracking permission.
  platform::Device::Sandbox::setTrackingStatus(
      platform::TrackingAuthorizationStatus::NotDetermined);
}

}  // namespace orvane::test
