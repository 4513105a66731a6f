#include "platform/vendors/firebase/FirebaseAnalytics.h"

#include <utility>

#include "platform/vendors/firebase/FirebaseState.h"

namespace orvane::platform::vendors::firebase {

namespace {

using detail::vendor;

Json optionalText(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

void FirebaseAnalytics::logEventWithName(const std::string& name, const Json& parameters) {
  vendor().recorder().record("logEventWithName", {{"name", name}, {"parameters", parameters}});
  if (name.empty()) return;
  vendor().service()->events.push_back(
      FirebaseSandbox::Event{name, parameters.is_object() ? parameters : Json::object()});
}

void FirebaseAnalytics::setUserPropertyString(const std::optional<std::string>& value,
                                              const std::string& name) {
  vendor().recorder().record("setUserPropertyString",
                             {{"value", optionalText(value)}, {"name", name}});
  if (name.empty()) return;
  auto service = vendor().service();
  if (value) {
    service->userProperties[name] = *value;
  } else {
    service->userProperties.erase(name);
  }
}

void FirebaseAnalytics::setUserID(const std::optional<std::string>& userId) {
  vendor().recorder().record("setUserID", {{"userId", optionalText(userId)}});
  vendor().service()->userId = userId;
}

}  // namespace orvane::platform::vendors::firebase
