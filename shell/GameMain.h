#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::shell {

// The command line of orvane-game: BUNDLE_DIR [--data-dir DIR] [--run-for SECONDS]
// [--debug-log] [--help].
struct GameOptions {
  std::filesystem::path bundle;
  std::optional<std::filesystem::path> dataDirectory;
  std::optional<double> runForSeconds;
  // The system log's private text on standard error, as under a debugger.
  bool debugLog = false;
  bool help = false;
  // Why the command line is unusable; empty when it is usable.
  std::string error;

  static GameOptions parse(const std::vector<std::string>& arguments);
  static std::string usage();
};

// The process: reads the command line, points the main bundle and the data folder where it says,
// sets the sandboxes from the bundle's sandbox.json, registers every area's classes and hands the
// process to the system with AppController (ApplicationMain), on the real scheduler. The run ends
// when the time is up (--run-for) or at SIGINT or SIGTERM, each going through the application's
// resignation, background and termination; a second signal ends the process at once. Answers the
// exit status: 0, or 2 for an unusable command line.
int gameMain(int argc, char* argv[]);

}  // namespace orvane::shell
