#include "sdk/foundation/config/DeploymentSettings.h"

#include <optional>

#include "platform/base/ProcessInfo.h"

// The build passes these in; the fallbacks keep a build without them usable.
#ifndef ORVANE_DEFAULT_API_BASE_URL
#define ORVANE_DEFAULT_API_BASE_URL "https://api.orvane.invalid"
#endif
#ifndef ORVANE_DEFAULT_DATA_HOST_URL
#define ORVANE_DEFAULT_DATA_HOST_URL "https://data.orvane.invalid"
#endif
#ifndef ORVANE_DEFAULT_EVENT_BASE_URL
#define ORVANE_DEFAULT_EVENT_BASE_URL "https://event.orvane.invalid"
#endif
#ifndef ORVANE_DEFAULT_IP_GEO_URL
#define ORVANE_DEFAULT_IP_GEO_URL "https://geo.orvane.invalid"
#endif
#ifndef ORVANE_DEFAULT_PUBLIC_GEO_URL
#define ORVANE_DEFAULT_PUBLIC_GEO_URL "https://ipgeo.orvane.invalid"
#endif
#ifndef ORVANE_DEFAULT_EVENT_SIGN_KEY
#define ORVANE_DEFAULT_EVENT_SIGN_KEY "OrvaneSignKey026"
#endif
#ifndef ORVANE_DEFAULT_PAYMENT_AES_KEY
#define ORVANE_DEFAULT_PAYMENT_AES_KEY "OrvanePayKey2026"
#endif
#ifndef ORVANE_DEFAULT_PAYMENT_AES_IV
#define ORVANE_DEFAULT_PAYMENT_AES_IV "OrvanePayIv20260"
#endif
#ifndef ORVANE_DEFAULT_FALLBACK_SIGN_KEY
#define ORVANE_DEFAULT_FALLBACK_SIGN_KEY "OrvaneFallback26"
#endif

#ifndef ORVANE_DEFAULT_APP_STORE_HOST
#define ORVANE_DEFAULT_APP_STORE_HOST "apps.apple.com"
#endif
#ifndef ORVANE_DEFAULT_APP_STORE_WEB_HOST
#define ORVANE_DEFAULT_APP_STORE_WEB_HOST "apps.apple.com"
#endif

namespace orvane {

namespace {

struct Setting {
  std::string_view name;
  std::string DeploymentSettings::*field;
  bool secret;
};

// Immutable table: the one place that ties a name to its field.
const Setting kSettings[] = {
    {"ORVANE_API_BASE_URL", &DeploymentSettings::apiBaseURL, false},
    {"ORVANE_DATA_HOST_URL", &DeploymentSettings::dataHostURL, false},
    {"ORVANE_EVENT_BASE_URL", &DeploymentSettings::eventBaseURL, false},
    {"ORVANE_IP_GEO_URL", &DeploymentSettings::ipGeoURL, false},
    {"ORVANE_PUBLIC_GEO_URL", &DeploymentSettings::publicGeoURL, false},
    {"ORVANE_EVENT_SIGN_KEY", &DeploymentSettings::eventSignKey, true},
    {"ORVANE_PAYMENT_AES_KEY", &DeploymentSettings::paymentAESKey, true},
    {"ORVANE_PAYMENT_AES_IV", &DeploymentSettings::paymentAESIV, true},
    {"ORVANE_FALLBACK_SIGN_KEY", &DeploymentSettings::fallbackSignKey, true},
    {"ORVANE_APP_STORE_HOST", &DeploymentSettings::appStoreHost, false},
    {"ORVANE_APP_STORE_WEB_HOST", &DeploymentSettings::appStoreWebHost, false},
};

}  // namespace

DeploymentSettings DeploymentSettings::builtIn() {
  DeploymentSettings settings;
  settings.apiBaseURL = ORVANE_DEFAULT_API_BASE_URL;
  settings.dataHostURL = ORVANE_DEFAULT_DATA_HOST_URL;
  settings.eventBaseURL = ORVANE_DEFAULT_EVENT_BASE_URL;
  settings.ipGeoURL = ORVANE_DEFAULT_IP_GEO_URL;
  settings.publicGeoURL = ORVANE_DEFAULT_PUBLIC_GEO_URL;
  settings.eventSignKey = ORVANE_DEFAULT_EVENT_SIGN_KEY;
  settings.paymentAESKey = ORVANE_DEFAULT_PAYMENT_AES_KEY;
  settings.paymentAESIV = ORVANE_DEFAULT_PAYMENT_AES_IV;
  settings.fallbackSignKey = ORVANE_DEFAULT_FALLBACK_SIGN_KEY;
  settings.appStoreHost = ORVANE_DEFAULT_APP_STORE_HOST;
  settings.appStoreWebHost = ORVANE_DEFAULT_APP_STORE_WEB_HOST;
  return settings;
}

DeploymentSettings DeploymentSettings::current() {
  DeploymentSettings settings = builtIn();
  for (const Setting& setting : kSettings) {
    // An empty variable is treated as unset: an empty address or key is never what is meant.
    std::optional<std::string> value = platform::ProcessInfo::environmentValue(setting.name);
    if (value && !value->empty()) settings.*setting.field = std::move(*value);
  }
  return settings;
}

const std::vector<std::string_view>& DeploymentSettings::settingNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const Setting& setting : kSettings) all.push_back(setting.name);
    return all;
  }();
  return names;
}

std::string DeploymentSettings::description() const {
  std::string text = "<DeploymentSettings:";
  for (const Setting& setting : kSettings) {
    const std::string& value = this->*setting.field;
    text += ' ';
    text += setting.name;
    text += '=';
    if (setting.secret) {
      text += value.empty() ? "<empty>" : "<set>";
    } else {
      text += value;
    }
  }
  text += '>';
  return text;
}

}  // namespace orvane
