#pragma once

#include <string>
#include <vector>

namespace orvane::platform::engine {

// The control side of the engine stand-in: what the engine did (its calls, in order, and the
// lines it logged) and how its outside world behaves (whether the rendering view is ready, and
// whether log lines also go to standard output). Process-wide; reset between tests. Safe from any
// thread.
class EngineSandbox {
 public:
  // One entry per engine call worth checking, in order: "JSBClassType::init",
  // "AutoreleasePool::clear", "ScriptEngine::garbageCollect", "register_all_engine", ...
  static std::vector<std::string> calls();
  static void record(std::string call);
  static void clearCalls();

  // Every line the engine's log wrote (cocos2d::log and the script's console), in order.
  static std::vector<std::string> logLines();
  static void recordLogLine(std::string line);

  // Whether the application's rendering view is ready; while it is not, the engine's start keeps
  // posting itself to the main queue. Ready by default.
  static void setViewReady(bool ready);
  static bool isViewReady();

  // Whether log lines go to standard output too; on by default (the application's own output),
  // tests may switch it off.
  static void setEchoesLog(bool echoes);
  static bool echoesLog();

  // No calls, no lines, the view ready, echo on.
  static void reset();
};

}  // namespace orvane::platform::engine
