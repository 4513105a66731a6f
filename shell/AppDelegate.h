#pragma once

#include <cstdint>

#include "platform/engine/Application.h"

namespace orvane::shell {

// The engine application object of the process ("Cocos Game"), made once at launch with the
// screen's size in pixels. Its start hook prepares the script engine and runs the game's two
// entry scripts; its pause and resume are the engine's events.
class AppDelegate : public platform::engine::Application {
 public:
  static constexpr const char* kApplicationName = "Cocos Game";
  static constexpr const char* kBuiltinScript = "jsb-adapter/jsb-builtin.js";
  static constexpr const char* kMainScript = "main.js";
  // Posted on the main thread once the start hook has run the game's scripts.
  static constexpr const char* kScriptsDidStartNotification = "OrvaneGameScriptsDidStart";

  AppDelegate(int32_t width, int32_t height);
  ~AppDelegate() override;

  bool applicationDidFinishLaunching() override;
  void onPause() override;
  void onResume() override;

  // The exception callback's log text.
  static std::string uncaughtExceptionText(const std::string& location, const std::string& message,
                                           const std::string& stack);
};

}  // namespace orvane::shell
