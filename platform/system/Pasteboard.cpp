#include "platform/system/Pasteboard.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"

namespace orvane::platform {

namespace {

struct SandboxState {
  std::mutex mutex;
  std::optional<std::string> contents;
  bool writesFail = false;
  std::vector<std::optional<std::string>> writes;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("Pasteboard sandbox", &Pasteboard::Sandbox::reset);
  return *state;
}

}  // namespace

Pasteboard& Pasteboard::generalPasteboard() { return ref(); }

void Pasteboard::setString(std::optional<std::string> text) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.writes.push_back(text);
  if (!state.writesFail) state.contents = std::move(text);
}

std::optional<std::string> Pasteboard::string() const {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.contents;
}

bool Pasteboard::hasStrings() const { return string().has_value(); }

void Pasteboard::Sandbox::setWritesFail(bool fail) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.writesFail = fail;
}

void Pasteboard::Sandbox::setContents(std::optional<std::string> text) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.contents = std::move(text);
}

std::vector<std::optional<std::string>> Pasteboard::Sandbox::writes() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.writes;
}

void Pasteboard::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.contents.reset();
  state.writesFail = false;
  state.writes.clear();
}

}  // namespace orvane::platform
