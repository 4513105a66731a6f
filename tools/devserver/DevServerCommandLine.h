#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::devserver {

// The command line of orvane-devserver.
struct DevServerCommandLine {
  enum class Outcome { kRun, kHelp, kUnusable };

  static constexpr int kDefaultPort = 8765;

  int port = kDefaultPort;               // 0: a free port
  std::optional<std::string> statePath;  // --state FILE
  bool quiet = false;                    // no line per request

  // The arguments after the program's name. kUnusable sets `error`.
  static Outcome parse(const std::vector<std::string>& arguments, DevServerCommandLine& line,
                       std::string& error);
  static std::string usage();
};

}  // namespace orvane::devserver
