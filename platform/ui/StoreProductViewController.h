#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/StoreDelivery.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

class StoreProductViewController;

// SKStoreProductViewControllerDelegate.
class StoreProductViewControllerDelegate {
 public:
  virtual ~StoreProductViewControllerDelegate() = default;
  // The player closed the page; the page does not dismiss itself.
  virtual void productViewControllerDidFinish(StoreProductViewController& /*controller*/) {
  }  // productViewControllerDidFinish:
};

// The store's page of one product shown inside the application (SKStoreProductViewController).
// The delegate is held weakly; objects attached to the page live as long as it does. Load it,
// present it, and the player's close reaches the delegate. Main thread, except that the load's
// completion comes where the sandbox delivers it.
class StoreProductViewController : public ViewController {
 public:
  // SKStoreProductParameterITunesItemIdentifier: the item's number.
  static constexpr const char* kParameterITunesItemIdentifier = "id";
  using LoadCompletion = std::function<void(bool result, const std::optional<Error>& error)>;

  std::string className() const override { return "SKStoreProductViewController"; }

  std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Kept alive with the page (an associated object).
  void attach(std::shared_ptr<void> object) { attached_.push_back(std::move(object)); }

  // loadProductWithParameters:completionBlock: — the store's answer for the item.
  void loadProductWithParameters(const Json& parameters, LoadCompletion completion);
  // The item's number the last load asked for.
  const Json& loadedParameters() const { return parameters_; }

  // The player's close control: false when the page is not presented.
  bool close();

  // The control side: how the store answers loads, and what was asked.
  struct Sandbox {
    // Loads from now on fail with the error; none: they load. Default: they load.
    static void failLoads(std::optional<Error> error);
    // Loads from now on fail without an error record (the store's answer NO, nil).
    static void failLoadsWithoutError(bool fail);
    // Default: on the main thread, at once.
    static void setDelivery(StoreDelivery delivery);
    // The parameters of every load, in order.
    static std::vector<Json> loads();
    static void reset();
  };

 private:
  std::weak_ptr<StoreProductViewControllerDelegate> delegate_;
  std::vector<std::shared_ptr<void>> attached_;
  Json parameters_;
};

}  // namespace orvane::platform::ui
