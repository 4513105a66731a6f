#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The values a deployment decides: the maker's server addresses and the keys shared with them.
// Each has a build setting of the same name (a CMake cache variable with a default), and an
// environment variable of that name, when set and non-empty, overrides it at run time, so that
// tests, the demo and local servers point the SDK elsewhere without a rebuild. Nothing else in
// the code base holds a literal address or key.
//
// The four keys are secrets: description() and every log line show only whether they are set.
struct DeploymentSettings {
  std::string apiBaseURL;     // ORVANE_API_BASE_URL: the API server, also the payment base
  std::string dataHostURL;    // ORVANE_DATA_HOST_URL: the data host of the player login
  std::string eventBaseURL;   // ORVANE_EVENT_BASE_URL: the event server
  std::string ipGeoURL;       // ORVANE_IP_GEO_URL: the maker's IP-geography endpoint
  std::string publicGeoURL;   // ORVANE_PUBLIC_GEO_URL: the public IP-geolocation service
  std::string eventSignKey;   // ORVANE_EVENT_SIGN_KEY: request and event signing key
  std::string paymentAESKey;  // ORVANE_PAYMENT_AES_KEY: payment body cipher key
  std::string paymentAESIV;   // ORVANE_PAYMENT_AES_IV: payment body cipher IV
  // ORVANE_FALLBACK_SIGN_KEY: the API client's signing key when the configuration gives none
  std::string fallbackSignKey;
  // ORVANE_APP_STORE_HOST: the host of the store application's "itms-apps" links
  std::string appStoreHost;
  // ORVANE_APP_STORE_WEB_HOST: the store's web host, for the https fallback links
  std::string appStoreWebHost;

  // The build settings alone.
  static DeploymentSettings builtIn();
  // The build settings with the process environment's overrides; read on every call, so a test
  // that replaces the environment sees its values at once.
  static DeploymentSettings current();

  // The names of the settings, in declaration order.
  static const std::vector<std::string_view>& settingNames();

  // One line naming every setting; addresses shown, keys only as "<set>" or "<empty>".
  std::string description() const;

  bool operator==(const DeploymentSettings&) const = default;
};

}  // namespace orvane
