#include "shell/GameMain.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/base/ClassRegistry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/ProcessState.h"
#include "platform/base/SharedInstance.h"
#include "platform/base/Singletons.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/ApplicationSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/BundleSandboxes.h"
#include "shell/ShellClasses.h"

namespace orvane::shell {

namespace {

constexpr const char* kDefaultBundleIdentifier = "com.orvane.game";

// The run's own state: whether its end has begun (a signal and the timer may both ask).
struct GameRun : platform::SharedInstance<GameRun> {
  bool terminating = false;
};

void terminateApplication(const char* why) {
  auto& run = GameRun::ref();
  if (run.terminating) return;
  run.terminating = true;
  KVLogUtils::info(KVLogTagGeneral, "[orvane-game] %s: terminating", why);
  platform::ui::ApplicationSandbox::terminate();
}

// SIGINT and SIGTERM, taken by a thread of their own (the signals are blocked everywhere else), so
// that the application ends through its own calls on the main queue.
class TerminationSignals {
 public:
  // Before any other thread starts, so that every thread inherits the blocked signals.
  TerminationSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }

  void start() {
    thread_ = std::thread([this] { watch(); });
  }

  ~TerminationSignals() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void watch() {
    int received = 0;
    while (!stopping_) {
      timespec wait{0, 200 * 1000 * 1000};
      const int signal = sigtimedwait(&signals_, nullptr, &wait);
      if (signal < 0) continue;                 // the wait ran out, or was interrupted
      if (++received > 1) _exit(128 + signal);  // asked twice: no more waiting
      const char* name = signal == SIGINT ? "SIGINT" : "SIGTERM";
      platform::dispatch::mainQueue().async([name] { terminateApplication(name); });
    }
  }

  sigset_t signals_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

std::filesystem::path dataDirectoryFor(const GameOptions& options) {
  if (options.dataDirectory) return std::filesystem::absolute(*options.dataDirectory);
  auto bundle = platform::Bundle::mainBundle();
  const auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
  return platform::Files::defaultDataDirectory(platform::ProcessInfo::environment(),
                                               identifier.value_or(kDefaultBundleIdentifier));
}

// The end of the process: the log written out, the network stopped, every shared instance gone
// in reverse order of creation, then the scheduler's threads.
void shutDown() {
  if (auto log = KVLogUtils::existing()) {
    // A line's step may queue another: two rounds.
    for (int round = 0; round < 2; ++round) log->logQueue().sync([] {});
  }
  // The life-cycle work queued by the last events (profile updates, the event pipeline's
  // app-end records) ends before the shared instances go; each may queue the other's.
  for (int round = 0; round < 2; ++round) {
    if (auto profile = OVUserProfileManager::existing()) profile->waitForQueuedWork();
    if (auto events = KVEventReportManager::existing()) events->waitForQueuedWork();
  }
  platform::NetworkThread::shutdown();
  platform::ProcessState::joinAll();
  platform::Singletons::teardown();
  auto scheduler = platform::dispatch::Scheduler::current();
  if (auto real = std::dynamic_pointer_cast<platform::dispatch::RealScheduler>(scheduler)) {
    real->shutdown();
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

GameOptions GameOptions::parse(const std::vector<std::string>& arguments) {
  GameOptions options;
  auto fail = [&options](std::string why) {
    options.error = std::move(why);
    return options;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--debug-log") {
      options.debugLog = true;
    } else if (argument == "--data-dir" || argument == "--run-for") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        return fail(argument + " needs a value");
      }
      const std::string& value = arguments[++i];
      if (argument == "--data-dir") {
        options.dataDirectory = value;
        continue;
      }
      char* end = nullptr;
      errno = 0;
      const double seconds = std::strtod(value.c_str(), &end);
      if (errno != 0 || end == value.c_str() || *end != '\0' || !std::isfinite(seconds) ||
          seconds < 0 || seconds > 365.0 * 24 * 3600) {
        return fail("--run-for needs a number of seconds, not '" + value + "'");
      }
      options.runForSeconds = seconds;
    } else if (!argument.empty() && argument[0] == '-') {
      return fail("unknown option '" + argument + "'");
    } else if (options.bundle.empty()) {
      options.bundle = argument;
    } else {
      return fail("one bundle folder only, not also '" + argument + "'");
    }
  }
  if (!options.help && options.bundle.empty()) return fail("no bundle folder given");
  return options;
}

std::string GameOptions::usage() {
  return "Usage: orvane-game BUNDLE_DIR [--data-dir DIR] [--run-for SECONDS] [--debug-log]\n"
         "\n"
         "Runs the game bundle BUNDLE_DIR (project.json, sdk_config_mediation.json, Info.plist,\n"
         "jsb-adapter/jsb-builtin.js, main.js, and sandbox.json for what the outside world does)\n"
         "headless: the engine runs the game's scripts, whose console lines go to standard\n"
         "output; the system log goes to standard error.\n"
         "\n"
         "  --data-dir DIR     the application's data folder (user defaults, keychain, files);\n"
         "                     default $XDG_DATA_HOME/orvane/<bundle id>\n"
         "  --run-for SECONDS  end the run after this time; default: run until SIGINT or SIGTERM\n"
         "  --debug-log        show the system log's private text, as under a debugger\n"
         "  -h, --help         this text\n"
         "\n"
         "The run ends through the application's resignation, background and termination.\n";
}

int gameMain(int argc, char* argv[]) {
  TerminationSignals signals;
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const GameOptions options = GameOptions::parse(arguments);
  if (options.help) {
    std::cout << GameOptions::usage();
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "orvane-game: " << options.error << "\n\n" << GameOptions::usage();
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(options.bundle, error)) {
    std::cerr << "orvane-game: " << options.bundle.string() << " is not a folder\n";
    return 2;
  }

  platform::SystemLog::setShowsPrivateText(options.debugLog);
  platform::Bundle::setMainBundlePath(std::filesystem::absolute(options.bundle));
  platform::Files::setDataDirectory(dataDirectoryFor(options));
  for (const auto& problem : applyBundleSandboxes(options.bundle)) {
    std::cerr << "orvane-game: " << problem << "\n";
  }
  registerApplicationClasses(platform::ClassRegistry::shared());
  signals.start();
  // The run time counts from the game's scripts running, so that a slow start on a loaded
  // machine does not eat into the time the script has.
  platform::NotificationCenter::Observer scriptsStarted;
  if (options.runForSeconds) {
    const auto runFor = std::chrono::duration_cast<platform::dispatch::Duration>(
        std::chrono::duration<double>(*options.runForSeconds));
    scriptsStarted = platform::NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kScriptsDidStartNotification, nullptr,
        [runFor, armed = std::make_shared<bool>(false)](const platform::Notification&) {
          if (*armed) return;
          *armed = true;
          platform::dispatch::mainQueue().after(runFor,
                                                [] { terminateApplication("run time over"); });
        });
  }
  const int status =
      platform::ui::ApplicationMain(argc, argv, std::nullopt, AppController::kClassName);
  shutDown();
  return status;
}

}  // namespace orvane::shell
