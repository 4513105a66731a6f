/*
 * Keeps the current store products and looks them up by id. One mutex guards the list, and
 * everything leaves as a copy, so a caller can go on using a result while another thread replaces
 * the list.
 */
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"

#include "platform/base/Description.h"

namespace orvane {

std::vector<platform::StoreProduct> OVInAppPurchaseHandleManager::productIds() const {
  std::lock_guard lock(mutex_);
  return products_;
}

void OVInAppPurchaseHandleManager::setProductIds(std::vector<platform::StoreProduct> products) {
  std::lock_guard lock(mutex_);
  products_ = std::move(products);
}

std::optional<platform::StoreProduct> OVInAppPurchaseHandleManager::productWithIdentifier(
    const std::string& productId) const {
  if (productId.empty()) return std::nullopt;
  // Held to the end of the search; the match is copied before the lock is released.
  std::lock_guard lock(mutex_);
  for (const auto& product : products_) {
    if (product.productIdentifier == productId) return product;
  }
  return std::nullopt;
}

std::optional<Json> OVInAppPurchaseHandleManager::skproductInfo(
    const std::string& productId) const {
  // Called without holding the mutex, which is not recursive and is locked inside.
  const auto product = productWithIdentifier(productId);
  if (!product) return std::nullopt;
  return Json{{"currency", product->currencyCode.value_or("")},
              {"price", description(Json(product->price))},
              {"title", product->localizedTitle}};
}

}  // namespace orvane
