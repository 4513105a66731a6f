#include "platform/system/AudioSession.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"

namespace orvane::platform {

namespace {

using Call = AudioSession::Sandbox::Call;

struct SandboxState {
  std::mutex mutex;
  std::optional<Error> categoryError;
  std::optional<Error> activationError;
  std::vector<Call> calls;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("Audio session sandbox", &AudioSession::Sandbox::reset);
  return *state;
}

// Records the call and answers the scripted error, if any.
std::optional<Error> answer(Call call, std::optional<Error> SandboxState::*error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  std::optional<Error> failure = state.*error;
  call.failed = failure.has_value();
  state.calls.push_back(std::move(call));
  return failure;
}

}  // namespace

AudioSession& AudioSession::sharedInstance() { return ref(); }

std::optional<Error> AudioSession::setCategory(const std::string& category, const std::string& mode,
                                               uint64_t options) {
  Call call;
  call.kind = Call::Kind::SetCategory;
  call.category = category;
  call.mode = mode;
  call.options = options;
  auto failure = answer(std::move(call), &SandboxState::categoryError);
  if (failure) return failure;
  category_ = category;
  mode_ = mode;
  categoryOptions_ = options;
  return std::nullopt;
}

std::optional<Error> AudioSession::setActive(bool active, uint64_t options) {
  Call call;
  call.kind = Call::Kind::SetActive;
  call.active = active;
  call.options = options;
  auto failure = answer(std::move(call), &SandboxState::activationError);
  if (!failure) active_ = active;
  return failure;
}

void AudioSession::Sandbox::setCategoryError(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.categoryError = std::move(error);
}

void AudioSession::Sandbox::setActivationError(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.activationError = std::move(error);
}

std::vector<Call> AudioSession::Sandbox::calls() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.calls;
}

void AudioSession::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.categoryError.reset();
  state.activationError.reset();
  state.calls.clear();
}

}  // namespace orvane::platform
