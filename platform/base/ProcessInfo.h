#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// The process's environment and identity. The environment is read once, from the host's at start;
// later changes to the host's environment are not seen, and tests set their own instead.
class ProcessInfo {
 public:
  using Environment = std::map<std::string, std::string>;

  static Environment environment();
  static std::optional<std::string> environmentValue(std::string_view name);

  // Replaces the environment every caller sees, until reset().
  static void setEnvironment(Environment environment);
  // Back to the host's snapshot.
  static void reset();

  // The executable's name, without its folder.
  static std::string processName();
  // The command line, the executable first (empty where the host does not tell).
  static std::vector<std::string> arguments();
  static int processIdentifier();
};

}  // namespace orvane::platform
