#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/system/StoreDelivery.h"
#include "platform/system/StoreProduct.h"

namespace orvane::platform {

class ProductsRequest;

// What the store knows of the asked identifiers (SKProductsResponse).
struct ProductsResponse {
  std::vector<StoreProduct> products;
  std::vector<std::string> invalidProductIdentifiers;
};

// SKProductsRequestDelegate with SKRequestDelegate.
class ProductsRequestDelegate {
 public:
  virtual ~ProductsRequestDelegate() = default;
  // productsRequest:didReceiveResponse:
  virtual void didReceiveResponse(ProductsRequest& /*request*/,
                                  const ProductsResponse& /*response*/) {}
  // requestDidFinish:
  virtual void requestDidFinish(ProductsRequest& /*request*/) {}
  // request:didFailWithError:
  virtual void didFailWithError(ProductsRequest& /*request*/, const Error& /*error*/) {}
};

// Asks the store for products by identifier (SKProductsRequest). The delegate is held weakly; the
// caller keeps the request while it runs: an answer for a request that is gone, or cancelled, is
// dropped.
class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
 public:
  explicit ProductsRequest(
      std::set<std::string> productIdentifiers);  // initWithProductIdentifiers:

  const std::set<std::string>& productIdentifiers() const { return productIdentifiers_; }
  std::shared_ptr<ProductsRequestDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void start();
  void cancel();

  // The control side: the store's catalogue and how it answers.
  struct Sandbox {
    // The products the store sells, in the order it answers them. Default: none, so every
    // identifier is invalid.
    static void setProducts(std::vector<StoreProduct> products);
    static void addProduct(StoreProduct product);
    // Requests started from now on fail with `error`; none: they answer again.
    static void failRequests(std::optional<Error> error);
    // Default: on the main thread, at once.
    static void setDelivery(StoreDelivery delivery);
    // Requests started from now on wait for answerHeld() (or a restart) instead of answering.
    static void holdAnswers(bool hold);
    // Answers the held requests as the store stands now; how many there were.
    static int answerHeld();
    // Answers the held requests with exactly this answer, whatever they asked.
    static int answerHeld(const ProductsResponse& response);

    // The identifiers of every request started, in order.
    static std::vector<std::set<std::string>> requests();

    static void reset();
  };

 private:
  void answer(const std::optional<ProductsResponse>& given = std::nullopt);
  static int answerHeldWith(const std::optional<ProductsResponse>& given);

  std::set<std::string> productIdentifiers_;
  std::weak_ptr<ProductsRequestDelegate> delegate_;
  bool cancelled_ = false;
};

}  // namespace orvane::platform
