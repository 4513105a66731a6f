/*
 * Counts the requests for a rating prompt and how many of them came while the application was
 * active. Both counters sit in one process-wide object and change under its mutex in the same
 * step, so prompts never exceeds requests.
 */
#include "platform/system/StoreReviewController.h"

#include <mutex>

#include "platform/base/ProcessState.h"
#include "platform/system/Application.h"

namespace orvane::platform {
namespace {

struct SandboxState {
  std::mutex mutex;
  int64_t requests = 0;
  int64_t prompts = 0;
};

SandboxState& sandbox() {
  // reset comes back through sandbox(), so it must not run before this static is initialised.
  static auto* state = ProcessState::make<SandboxState>("StoreReviewController sandbox",
                                                        &StoreReviewController::Sandbox::reset);
  return *state;
}

}  // namespace

void StoreReviewController::requestReview() {
  // Read before the lock is taken, so no Application code runs with the mutex held.
  const bool active =
      Application::sharedApplication().applicationState() == ApplicationState::Active;
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  ++state.requests;
  if (active) ++state.prompts;
}

int64_t StoreReviewController::Sandbox::requestCount() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.requests;
}

int64_t StoreReviewController::Sandbox::promptsShown() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.prompts;
}

void StoreReviewController::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.requests = 0;
  state.prompts = 0;
}

}  // namespace orvane::platform
