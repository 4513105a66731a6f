/*
 * Holds the engine's recorded calls, its log lines and two switches, view readiness and log echo,
 * as one state for the process. The static methods reach it through sandbox() and hold its mutex
 * while they read or change it, so they can be called from several threads.
 */
#include "platform/engine/EngineSandbox.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"

namespace orvane::platform::engine {

namespace {

struct SandboxState {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::string> lines;
  bool viewReady = true;
  bool echoes = true;
};

SandboxState& sandbox() {
  // The pointer is kept for good, which works because reset() empties the state in place and does
  // not replace it.
  static auto* state = ProcessState::make<SandboxState>("Engine sandbox", &EngineSandbox::reset);
  return *state;
}

}  // namespace

std::vector<std::string> EngineSandbox::calls() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  // The copy is made before the lock is released, so the caller gets a snapshot that later records
  // do not change.
  return s.calls;
}

void EngineSandbox::record(std::string call) {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.calls.push_back(std::move(call));
}

void EngineSandbox::clearCalls() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
}

std::vector<std::string> EngineSandbox::logLines() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  return s.lines;
}

void EngineSandbox::recordLogLine(std::string line) {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.lines.push_back(std::move(line));
}

void EngineSandbox::setViewReady(bool ready) {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.viewReady = ready;
}

bool EngineSandbox::isViewReady() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  return s.viewReady;
}

void EngineSandbox::setEchoesLog(bool echoes) {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.echoes = echoes;
}

bool EngineSandbox::echoesLog() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  return s.echoes;
}

void EngineSandbox::reset() {
  auto& s = sandbox();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
  s.lines.clear();
  // The same values as the initialisers in SandboxState; the two must change together.
  s.viewReady = true;
  s.echoes = true;
}

}  // namespace orvane::platform::engine
