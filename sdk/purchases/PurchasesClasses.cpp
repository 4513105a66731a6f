/*
 * Registers the purchase managers by name, so that other areas can reach them without including
 * their headers. All three are offered as delegate receivers, and the in-app purchase manager also
 * answers a prefetch call.
 */
#include "sdk/purchases/PurchasesClasses.h"

#include "sdk/purchases/products/OVProductManager.h"
#include "sdk/purchases/purchase/OVInAppPurchaseManager.h"
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

namespace orvane::purchases {
namespace {

template <class Manager>
void registerReceiver(platform::ClassRegistry& registry, const char* name) {
  registry.registerInstance<OVAdDelegateReceiverByName>(
      name,
      []() -> std::shared_ptr<OVAdDelegateReceiverByName> {
        // Looked up when the callback runs, not captured at registration, so the registration
        // itself keeps no manager alive.
        return Manager::sharedUnlessTearingDown();
      },
      {"-setDelegate:"});
}

}  // namespace

void registerClasses(platform::ClassRegistry& registry) {
  registerReceiver<OVInAppPurchaseManager>(registry, "OVInAppPurchaseManager");
  registerReceiver<OVProductManager>(registry, "OVProductManager");
  registerReceiver<OVInAppVerifyManager>(registry, "OVInAppVerifyManager");
  registry.registerClass("OVInAppPurchaseManager",
                         {{"-prefetchIAPProductInfoIfNeeded", [](const std::vector<Json>&) {
                             // Does nothing when no manager is handed out; the caller gets a null
                             // Json either way.
                             if (auto manager = OVInAppPurchaseManager::sharedUnlessTearingDown()) {
                               manager->prefetchIAPProductInfoIfNeeded();
                             }
                             return Json(nullptr);
                           }}});
}

}  // namespace orvane::purchases
