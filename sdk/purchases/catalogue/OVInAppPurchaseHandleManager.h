#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/StoreProduct.h"

namespace orvane {

// The store products of the last product answer (the prefetch or a purchase's request): each
// answer replaces them. Price, currency and title for the revenue reports come from here.
class OVInAppPurchaseHandleManager
    : public std::enable_shared_from_this<OVInAppPurchaseHandleManager>,
      public platform::SharedInstance<OVInAppPurchaseHandleManager> {
 public:
  explicit OVInAppPurchaseHandleManager(Key) {}
  static OVInAppPurchaseHandleManager& shareInAppPurchaseHandleManager() { return ref(); }

  std::vector<platform::StoreProduct> productIds() const;
  void setProductIds(std::vector<platform::StoreProduct> products);

  // {"currency", "price", "title"} of the first product with the id; none for an empty id, no
  // products or no match.
  std::optional<Json> skproductInfo(const std::string& productId) const;  // skproductInfo:
  std::optional<platform::StoreProduct> productWithIdentifier(const std::string& productId) const;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::StoreProduct> products_;
};

}  // namespace orvane
