#include "platform/base/ProcessInfo.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/base/ProcessState.h"

extern char** environ;

namespace orvane::platform {

namespace {

ProcessInfo::Environment readHostEnvironment() {
  ProcessInfo::Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return environment;
}

// Taken once, on first use; start-up asks before any other thread runs.
const ProcessInfo::Environment& hostEnvironment() {
  static const auto* snapshot = new ProcessInfo::Environment(readHostEnvironment());
  return *snapshot;
}

struct State {
  std::mutex mutex;
  std::optional<ProcessInfo::Environment> replaced;
};

State& state() {
  static auto* s = ProcessState::make<State>("process environment", &ProcessInfo::reset);
  return *s;
}

std::vector<std::string> readArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\0', start);
    if (end == std::string::npos) end = content.size();
    arguments.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

ProcessInfo::Environment ProcessInfo::environment() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.replaced ? *s.replaced : hostEnvironment();
}

std::optional<std::string> ProcessInfo::environmentValue(std::string_view name) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const Environment& environment = s.replaced ? *s.replaced : hostEnvironment();
  auto it = environment.find(std::string(name));
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

void ProcessInfo::setEnvironment(Environment environment) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.replaced = std::move(environment);
}

void ProcessInfo::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.replaced.reset();
}

std::string ProcessInfo::processName() { return program_invocation_short_name; }

std::vector<std::string> ProcessInfo::arguments() {
  static const auto* snapshot = new std::vector<std::string>(readArguments());
  return *snapshot;
}

int ProcessInfo::processIdentifier() { return static_cast<int>(::getpid()); }

}  // namespace orvane::platform
