#include "shell/BundleSandboxes.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/Error.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "platform/system/Application.h"
#include "platform/system/AudioSession.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "platform/system/RemoteNotifications.h"

namespace orvane::shell {

namespace {

using Problems = std::vector<std::string>;

// An error member: none when absent; a problem when present but not an error record.
std::optional<Error> errorMember(const Json& object, const char* key, const char* owner,
                                 Problems& problems) {
  const Json* member = jsonMember(object, key);
  if (!member || member->is_null()) return std::nullopt;
  auto error = Error::fromDictionary(*member);
  if (!error) problems.push_back(std::string(owner) + "." + key + " is not an error record");
  return error;
}

void applyApplication(const Json& member, Problems& problems) {
  if (const Json* opens = jsonMember(member, "opensURLs")) {
    if (opens->is_boolean()) {
      platform::Application::Sandbox::setOpensURLs(opens->get<bool>());
    } else {
      problems.push_back("application.opensURLs is not a boolean");
    }
  }
}

void applyRemoteNotifications(const Json& member, Problems& problems) {
  using Sandbox = platform::RemoteNotifications::Sandbox;
  if (const Json* token = jsonMember(member, "deviceToken")) {
    if (token->is_string()) {
      Sandbox::setDeviceToken(token->get<std::string>());
    } else {
      problems.push_back("remoteNotifications.deviceToken is not a string");
    }
  }
  if (auto failure = errorMember(member, "failure", "remoteNotifications", problems)) {
    Sandbox::setFailure(std::move(failure));
  }
  if (const Json* delay = jsonMember(member, "delayMs")) {
    if (delay->is_number() && delay->get<double>() >= 0 && delay->get<double>() <= 3.6e6) {
      Sandbox::setDelay(std::chrono::duration_cast<Sandbox::Duration>(
          std::chrono::duration<double, std::milli>(delay->get<double>())));
    } else {
      problems.push_back(
          "remoteNotifications.delayMs is not a number of milliseconds up to an hour");
    }
  }
}

void applyAudioSession(const Json& member, Problems& problems) {
  using Sandbox = platform::AudioSession::Sandbox;
  if (auto error = errorMember(member, "categoryError", "audioSession", problems)) {
    Sandbox::setCategoryError(std::move(error));
  }
  if (auto error = errorMember(member, "activationError", "audioSession", problems)) {
    Sandbox::setActivationError(std::move(error));
  }
}

// One product of the store's catalogue; none (a problem) without a product id.
std::optional<platform::StoreProduct> storeProduct(const Json& entry, size_t index,
                                                   Problems& problems) {
  const std::string where = "store.products[" + std::to_string(index) + "]";
  const Json* id = jsonMember(entry, "productId");
  if (!entry.is_object() || !id || !id->is_string() || id->get<std::string>().empty()) {
    problems.push_back(where + " has no productId");
    return std::nullopt;
  }
  platform::StoreProduct product;
  product.productIdentifier = id->get<std::string>();
  const auto text = [&](const char* key, std::string& field) {
    if (const Json* member = jsonMember(entry, key); member && member->is_string()) {
      field = member->get<std::string>();
    }
  };
  text("title", product.localizedTitle);
  text("description", product.localizedDescription);
  product.priceLocale = "en_US@currency=USD";
  text("locale", product.priceLocale);
  if (const Json* price = jsonMember(entry, "price"); price && price->is_number()) {
    product.price = price->get<double>();
  }
  if (const Json* intro = jsonMember(entry, "introductoryPrice"); intro && intro->is_number()) {
    product.introductoryPrice = intro->get<double>();
  }
  product.currencyCode = "USD";
  if (const Json* code = jsonMember(entry, "currencyCode"); code && code->is_string()) {
    product.currencyCode = code->get<std::string>();
  }
  return product;
}

void applyStore(const Json& member, Problems& problems) {
  if (const Json* products = jsonMember(member, "products")) {
    if (products->is_array()) {
      std::vector<platform::StoreProduct> catalogue;
      for (size_t i = 0; i < products->size(); ++i) {
        if (auto product = storeProduct((*products)[i], i, problems)) {
          catalogue.push_back(std::move(*product));
        }
      }
      platform::ProductsRequest::Sandbox::setProducts(std::move(catalogue));
    } else {
      problems.push_back("store.products is not an array");
    }
  }
  if (const Json* can = jsonMember(member, "canMakePayments")) {
    if (can->is_boolean()) {
      platform::PaymentQueue::Sandbox::setCanMakePayments(can->get<bool>());
    } else {
      problems.push_back("store.canMakePayments is not a boolean");
    }
  }
  if (const Json* outcome = jsonMember(member, "outcome")) {
    using Outcome = platform::PaymentQueue::Sandbox::Outcome;
    const std::string kind = outcome->is_string() ? outcome->get<std::string>() : "";
    if (kind == "purchase") {
      platform::PaymentQueue::Sandbox::setOutcome(Outcome::purchase());
    } else if (kind == "cancel") {
      platform::PaymentQueue::Sandbox::setOutcome(
          Outcome::fail(platform::storeError::kPaymentCancelled));
    } else if (kind == "fail") {
      platform::PaymentQueue::Sandbox::setOutcome(Outcome::fail(platform::storeError::kUnknown));
    } else if (kind == "defer") {
      platform::PaymentQueue::Sandbox::setOutcome(Outcome::defer());
    } else {
      problems.push_back("store.outcome is not one of purchase, cancel, fail, defer");
    }
  }
  if (const Json* delay = jsonMember(member, "delayMs")) {
    if (delay->is_number() && delay->get<double>() >= 0 && delay->get<double>() <= 3.6e6) {
      const auto wait = std::chrono::duration_cast<platform::dispatch::Duration>(
          std::chrono::duration<double, std::milli>(delay->get<double>()));
      platform::PaymentQueue::Sandbox::setDelivery(platform::StoreDelivery::onMain(wait));
      platform::ProductsRequest::Sandbox::setDelivery(platform::StoreDelivery::onMain(wait));
    } else {
      problems.push_back("store.delayMs is not a number of milliseconds up to an hour");
    }
  }
}

}  // namespace

std::vector<std::string> applySandboxes(const Json& sandbox) {
  Problems problems;
  if (!sandbox.is_object()) {
    problems.push_back("sandbox.json is not a JSON object");
    return problems;
  }
  for (const auto& [key, member] : sandbox.items()) {
    if (key == "device") {
      if (member.is_object()) {
        platform::Device::Sandbox::setProfile(platform::DeviceProfile::fromJson(member));
      } else {
        problems.push_back("device is not an object");
      }
      continue;
    }
    using Apply = void (*)(const Json&, Problems&);
    Apply apply = key == "application"           ? &applyApplication
                  : key == "remoteNotifications" ? &applyRemoteNotifications
                  : key == "audioSession"        ? &applyAudioSession
                  : key == "store"               ? &applyStore
                                                 : nullptr;
    if (!apply) {
      problems.push_back(key + " has no stand-in in this build");
    } else if (!member.is_object()) {
      problems.push_back(key + " is not an object");
    } else {
      apply(member, problems);
    }
  }
  return problems;
}

std::vector<std::string> applyBundleSandboxes(const std::filesystem::path& bundle) {
  const auto path = bundle / "sandbox.json";
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {"sandbox.json cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  // A tree nested past the limit would overflow the stack when copied or freed.
  if (jsonTextNestsDeeperThan(text.str())) {
    return {"sandbox.json nests more than " + std::to_string(kMaxJsonDepth) + " levels deep"};
  }
  try {
    return applySandboxes(Json::parse(text.str()));
  } catch (const std::exception& e) {
    return {std::string("sandbox.json is not JSON: ") + e.what()};
  }
}

}  // namespace orvane::shell
