#include "testing/TestEnvironment.h"

#include <cstdlib>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Locale.h"
#include "platform/base/ProcessState.h"
#include "platform/base/Singletons.h"
#include "platform/dispatch/Diagnostics.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/Device.h"
#include "platform/system/Files.h"
#include "platform/system/HapticsSandbox.h"
#include "platform/system/Keychain.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/PathMonitor.h"
#include "platform/system/UserDefaults.h"

namespace orvane::test {

namespace {

// The host's environment without its ORVANE_* variables: those choose the servers the SDK talks
// to and the keys it signs with, and must not change what a test sees. A test that wants one sets
// it through ProcessInfo.
platform::ProcessInfo::Environment isolatedEnvironment() {
  platform::ProcessInfo::reset();
  platform::ProcessInfo::Environment environment = platform::ProcessInfo::environment();
  std::erase_if(environment, [](const auto& entry) { return entry.first.starts_with("ORVANE_"); });
  // The country lookup the facade starts as it is made fails at once on a closed local port,
  // never waiting on a name lookup.
  environment["ORVANE_IP_GEO_URL"] = "http://127.0.0.1:9";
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
  // Every test starts as a fresh process: the outside world's sandboxes, the stores' settings,
  // the log's switches and the registry go back to what a new process finds.
  platform::ProcessState::resetAll();

  scheduler_->setWallTime(std::chrono::milliseconds(kStartWallMillis));
  scheduler_->setFailureHandler(
      [](std::string_view message) { ADD_FAILURE() << "scheduler: " << message; });
  platform::dispatch::Scheduler::install(scheduler_);

  platform::ProcessInfo::setEnvironment(isolatedEnvironment());
  platform::Locale::setCurrent(platform::Locale(kLocale, kTimeZone, {"en-US"}));
  platform::Files::setDataDirectory(dataDirectory_);
  platform::UserDefaults::setStorage(defaultsStorage_);
  platform::Keychain::setStorage(keychainStorage_);
  platform::PathMonitor::Sandbox::forcePath(
      platform::Path::satisfied(platform::InterfaceType::Wifi));
}

TestEnvironment::~TestEnvironment() {
  tearDownProcess();
  EXPECT_EQ(platform::dispatch::diagnostics().selfSyncs.load(), expectedSelfSyncs_)
      << "a sync onto a queue already held by the calling thread";

  platform::dispatch::Scheduler::uninstall();
  scheduler_->discardPending();
  platform::ProcessState::resetAll();
  log_.reset();

  std::error_code ignored;
  if (!dataDirectory_.empty()) std::filesystem::remove_all(dataDirectory_, ignored);
}

void TestEnvironment::tearDownProcess() {
  // Transfers in flight and queued work die with the process; destructors may queue more, which
  // dies too.
  platform::NetworkThread::shutdown();
  platform::ProcessState::joinAll();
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
