#include "platform/system/ProductsRequest.h"

#include <mutex>
#include <utility>

#include "platform/base/ProcessState.h"
#include "platform/dispatch/Queue.h"

namespace orvane::platform {
namespace {

struct SandboxState {
  std::mutex mutex;
  std::vector<StoreProduct> products;
  std::optional<Error> failure;
  StoreDelivery delivery;
  bool hold = false;
  std::vector<std::weak_ptr<ProductsRequest>> held;
  std::vector<std::set<std::string>> requests;
};

SandboxState& sandbox() {
  static auto* state =
      ProcessState::make<SandboxState>("ProductsRequest sandbox", &ProductsRequest::Sandbox::reset);
  return *state;
}

}  // namespace

ProductsRequest::ProductsRequest(std::set<std::string> productIdentifiers)
    : productIdentifiers_(std::move(productIdentifiers)) {}

void ProductsRequest::start() {
  auto& state = sandbox();
  StoreDelivery delivery;
  {
    std::lock_guard lock(state.mutex);
    state.requests.push_back(productIdentifiers_);
    if (state.hold) {
      state.held.push_back(weak_from_this());
      return;
    }
    delivery = state.delivery;
  }
  delivery.post([weak = weak_from_this()] {
    if (auto live = weak.lock()) live->answer();
  });
}

void ProductsRequest::cancel() { cancelled_ = true; }

void ProductsRequest::answer(const std::optional<ProductsResponse>& given) {
  if (cancelled_) return;
  std::optional<Error> failure;
  ProductsResponse response;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    failure = state.failure;
    std::set<std::string> found;
    for (const auto& product : state.products) {
      if (productIdentifiers_.count(product.productIdentifier) &&
          found.insert(product.productIdentifier).second) {
        response.products.push_back(product);
      }
    }
    for (const auto& id : productIdentifiers_) {
      if (!found.count(id)) response.invalidProductIdentifiers.push_back(id);
    }
  }
  if (given) response = *given;
  // The delegate may drop its last reference to the request while it is told.
  auto self = shared_from_this();
  auto target = delegate();
  if (!target) return;
  if (failure) {
    target->didFailWithError(*this, *failure);
    return;
  }
  target->didReceiveResponse(*this, response);
  if (cancelled_) return;
  if (auto again = delegate()) again->requestDidFinish(*this);
}

void ProductsRequest::Sandbox::setProducts(std::vector<StoreProduct> products) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.products = std::move(products);
}

void ProductsRequest::Sandbox::addProduct(StoreProduct product) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.products.push_back(std::move(product));
}

void ProductsRequest::Sandbox::failRequests(std::optional<Error> error) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.failure = std::move(error);
}

void ProductsRequest::Sandbox::setDelivery(StoreDelivery delivery) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.delivery = delivery;
}

void ProductsRequest::Sandbox::holdAnswers(bool hold) {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.hold = hold;
}

int ProductsRequest::Sandbox::answerHeld() { return answerHeldWith(std::nullopt); }

int ProductsRequest::Sandbox::answerHeld(const ProductsResponse& response) {
  return answerHeldWith(response);
}

int ProductsRequest::answerHeldWith(const std::optional<ProductsResponse>& given) {
  std::vector<std::weak_ptr<ProductsRequest>> held;
  StoreDelivery delivery;
  {
    auto& state = sandbox();
    std::lock_guard lock(state.mutex);
    held.swap(state.held);
    delivery = state.delivery;
  }
  int count = 0;
  for (auto& weak : held) {
    if (weak.expired()) continue;
    ++count;
    delivery.post([weak, given] {
      if (auto live = weak.lock()) live->answer(given);
    });
  }
  return count;
}

std::vector<std::set<std::string>> ProductsRequest::Sandbox::requests() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  return state.requests;
}

void ProductsRequest::Sandbox::reset() {
  auto& state = sandbox();
  std::lock_guard lock(state.mutex);
  state.products.clear();
  state.failure.reset();
  state.delivery = StoreDelivery{};
  state.hold = false;
  state.held.clear();
  state.requests.clear();
}

}  // namespace orvane::platform
