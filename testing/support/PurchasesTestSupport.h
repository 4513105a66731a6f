#pragma once

// Shared pieces of the purchase tests: a configuration with products of every kind, the store's
// catalogue, a delegate that writes down what it heard, the tracked events, and a payment server
// whose bodies are deciphered as the maker's server does.

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Json.h"
#include "platform/base/ProcessState.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/foundation/api/KVAPIConfig.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/HttpTestServer.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane::test {

inline constexpr const char* kRevenueToken = "iap-rev";

// Consumable "coins_100", non-consumable "remove_ads", subscription "vip_week"; "shared" is listed
// as non-consumable and as subscription; "no_price" is a consumable without a USD price.
inline Json purchaseDocument() {
  Json document = taDocument();
  document["sdk_app_id"] = "app-77";
  document["adjust_config"] = {{"app_token", "adj-token"},
                               {"sdk_iap_revenue_token", kRevenueToken}};
  document["IAP_Config"] = {{"consumableIds",
                             {{{"productId", "coins_100"}, {"dollar_price", "0.99"}},
                              {{"productId", "no_price"}, {"dollar_price", "x"}}}},
                            {"nonConsumableIds",
                             {{{"productId", "remove_ads"}, {"dollar_price", "4.99"}},
                              {{"productId", "shared"}, {"dollar_price", "9.99"}}}},
                            {"subscribeIds",
                             {{{"productId", "vip_week"}, {"dollar_price", "2.99"}},
                              {{"productId", "shared"}, {"dollar_price", "9.99"}}}}};
  return document;
}

inline platform::StoreProduct storeProduct(const std::string& id, double price,
                                           std::optional<std::string> currency = "USD",
                                           std::optional<double> introductoryPrice = std::nullopt) {
  return platform::StoreProduct{id,
                                id + " title",
                                id + " description",
                                price,
                                currency == "EUR" ? "de_DE@currency=EUR" : "en_US@currency=USD",
                                introductoryPrice,
                                currency};
}

inline std::vector<platform::StoreProduct> purchaseCatalogue() {
  return {storeProduct("coins_100", 0.99), storeProduct("remove_ads", 4.99),
          storeProduct("vip_week", 2.99, "USD", 0.0), storeProduct("shared", 9.99),
          storeProduct("no_price", 1.5, "EUR")};
}

// What the application's delegate heard, one line per call.
class RecordingPurchaseDelegate : public OVAdDelegate {
 public:
  std::vector<std::string> heard;
  std::vector<Error> errors;
  std::vector<std::vector<platform::StoreProduct>> productLists;

  void didBeginInAppPurchase(Sender, const std::string& productId) override {
    heard.push_back("begin " + productId);
  }
  void didSuccessInAppPurchase(Sender, const std::string& productId,
                               const std::string& transactionId) override {
    heard.push_back("success " + productId + " " + transactionId);
  }
  void didFailInAppPurchase(Sender, const std::string& productId, const Error& error) override {
    heard.push_back("fail " + productId + " " + std::to_string(error.code));
    errors.push_back(error);
  }
  void didBeginRestoreInAppPurchase(Sender, const std::string& productId) override {
    heard.push_back("beginRestore " + productId);
  }
  void didSuccessRestoreInAppPurchase(Sender, const std::string& productId,
                                      const std::string& transactionId) override {
    heard.push_back("restored " + productId + " " + transactionId);
  }
  void didFailRestoreInAppPurchase(Sender, const std::string& productId,
                                   const Error& error) override {
    heard.push_back("failRestore " + productId + " " + std::to_string(error.code));
    errors.push_back(error);
  }
  void didReceiveProductList(Sender, const std::vector<platform::StoreProduct>& products) override {
    heard.push_back("products " + std::to_string(products.size()));
    productLists.push_back(products);
  }
  void didFailToReceiveProductList(Sender, const Error& error) override {
    heard.push_back("productsFail " + std::to_string(error.code));
    errors.push_back(error);
  }
};

// AES-128-CBC with the deployment's payment key and IV, as the payment server reads a body.
inline std::optional<Json> decipherPaymentBody(const std::string& body) {
  const auto settings = DeploymentSettings::current();
  const auto cipher = KVEncryptUtils::base64DecodeString(body);
  if (!cipher || settings.paymentAESKey.size() < 16 || settings.paymentAESIV.size() < 16) {
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  std::string plain(cipher->size() + 16, '\0');
  int written = 0;
  int last = 0;
  const auto* key = reinterpret_cast<const unsigned char*>(settings.paymentAESKey.data());
  const auto* iv = reinterpret_cast<const unsigned char*>(settings.paymentAESIV.data());
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, iv) != 1 ||
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                        reinterpret_cast<const unsigned char*>(cipher->data()),
                        static_cast<int>(cipher->size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + written,
                          &last) != 1) {
    return std::nullopt;
  }
  plain.resize(static_cast<size_t>(written + last));
  try {
    return Json::parse(plain);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ThinkingData and the store ready, the payment API on a local server.
class PurchasesTest : public ServicesTest {
 protected:
  void SetUp() override {
    integrateThinkingData();
    loadConfig(purchaseDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
    ASSERT_TRUE(server.start());
    KVAPIConfig::sharedConfig().setBaseURL(server.baseURL());
    platform::ProductsRequest::Sandbox::setProducts(purchaseCatalogue());
    platform::PaymentQueue::Sandbox::setConsumable("coins_100");
  }

  // The properties of every ThinkingData event of that name, in order.
  std::vector<Json> events(std::string_view name) {
    env.runUntilIdle();
    std::vector<Json> found;
    for (const auto& arguments : thinkingArguments("track")) {
      if (arguments["eventName"] == name) found.push_back(arguments["properties"]);
    }
    return found;
  }

  // The Adjust events asked for, as dictionaries.
  static std::vector<Json> adjustEvents() {
    std::vector<Json> found;
    for (const auto& call :
         platform::vendors::adjust::AdjustSandbox::recorder().callsNamed("trackEvent")) {
      found.push_back(call.arguments);
    }
    return found;
  }

  // The deciphered bodies the payment server received on `path`.
  std::vector<Json> paymentBodies(std::string_view path) const {
    std::vector<Json> bodies;
    for (const auto& request : server.requestsTo(path)) {
      bodies.push_back(decipherPaymentBody(request.body).value_or(Json("<undecipherable>")));
    }
    return bodies;
  }

  HttpTestServer server;
};

}  // namespace orvane::test
