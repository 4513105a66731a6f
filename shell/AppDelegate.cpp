/*
 * Brings the script engine up at launch, runs the two entry scripts and turns pause and resume
 * into engine events. The start hook works in a fixed order: file access and the exception
 * callback come first, then module registration, then the engine's start, so both scripts run with
 * all of it in place. An exception in a script travels through the callback into the engine's log
 * as one formatted text.
 */
#include "shell/AppDelegate.h"

#include "platform/base/NotificationCenter.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/JSBClassType.h"
#include "platform/engine/JSBGlobal.h"
#include "platform/engine/ScriptEngine.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/ModuleRegistration.h"

namespace orvane::shell {

namespace engine = platform::engine;

AppDelegate::AppDelegate(int32_t width, int32_t height)
    : Application(kApplicationName, width, height) {}

AppDelegate::~AppDelegate() = default;

std::string AppDelegate::uncaughtExceptionText(const std::string& location,
                                               const std::string& message,
                                               const std::string& stack) {
  return format("\nUncaught Exception:\n - location :  %s\n - msg : %s\n - detail : \n      %s\n",
                location, message, stack);
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto& scriptEngine = engine::ScriptEngine::getInstance();
  // The game's scripts ship as plain text.
  engine::jsb_set_xxtea_key("");
  engine::jsb_init_file_operation_delegate();
  // Set before the engine starts, so an exception thrown while the entry scripts load is reported
  // as well.
  scriptEngine.setExceptionCallback(
      [](const std::string& location, const std::string& message, const std::string& stack) {
        engine::logLine(uncaughtExceptionText(location, message, stack));
      });
  jsb_register_all_modules();
  scriptEngine.start();
  KVLogUtils::info(KVLogTagGeneral, "[AppDelegate] start hook: running %s and %s", kBuiltinScript,
                   kMainScript);
  {
    // The block closes the handle scope before the notification below is posted, so its observers
    // run outside it.
    engine::ScriptEngine::HandleScope scope;
    engine::jsb_run_script(kBuiltinScript);
    engine::jsb_run_script(kMainScript);
    // This only registers the call; the class types are destroyed after the engine's cleanup, not
    // while scripts run.
    scriptEngine.addAfterCleanupHook([] { engine::JSBClassType::destroy(); });
  }
  platform::NotificationCenter::defaultCenter().post(kScriptsDidStartNotification);
  return true;
}

void AppDelegate::onPause() { engine::EventDispatcher::dispatchOnPauseEvent(); }

void AppDelegate::onResume() { engine::EventDispatcher::dispatchOnResumeEvent(); }

}  // namespace orvane::shell
