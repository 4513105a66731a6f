#include "platform/ui/StoreProductViewController.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"

namespace orvane::platform::ui {
namespace {

struct SandboxState {
  std::mutex mutex;
  std::optional<Error> failure;
  bool failWithoutError = false;
  StoreDelivery delivery;
  std::vector<Json> loads;
};

SandboxState& sandbox() {
  static auto* state = ProcessState::make<SandboxState>(
      "StoreProductViewController sandbox", &StoreProductViewController::Sandbox::reset);
  return *state;
}

}  // namespace

void StoreProductViewController::loadProductWithParameters(const Json& parameters,
                                                           LoadCompletion completion) {
  parameters_ = parameters;
  auto& state = sandbox();
  std::optional<Error> failure;
  bool failWithoutError = false;
  StoreDelivery delivery;
  {
    std::lock_guard lock(state.mutex);
    state.loads.push_back(parameters);
    failure = state.failure;
    failWithoutError = state.failWithoutError;
    delivery = state.delivery;
  }
  if (!completion) return;
  const bool loaded = !failure && !failWithoutError;
  delivery.post([completion = std::move(completion), loaded, failure = std::move(failure)] {
    completion(loaded, failure);
  });
}

bool StoreProductViewController::close() {
  if (!presentingViewController()) return false;
  // The delegate may drop the page while it is told.
  auto self = shared_from_this();
  if (auto target = delegate()) target->productViewControllerDidFinish(*this);
  return true;
}

void StoreProductViewController::Sandbox::failLoads(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.failure = std::move(error);
}

void StoreProductViewController::Sandbox::failLoadsWithoutError(bool fail) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.failWithoutError = fail;
}

void StoreProductViewController::Sandbox::setDelivery(StoreDelivery delivery) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.delivery = delivery;
}

std::vector<Json> StoreProductViewController::Sandbox::loads() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.loads;
}

void StoreProductViewController::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.failure.reset();
  state.failWithoutError = false;
  state.delivery = StoreDelivery();
  state.loads.clear();
}

}  // namespace orvane::platform::ui
