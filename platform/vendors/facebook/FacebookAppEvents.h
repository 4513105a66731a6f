#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::facebook {

// Facebook App Events as the SDK calls it: the shared logger of named events with parameters and,
// for revenue, a value to sum. Whatever reaches it is kept by FacebookSandbox. Safe from any
// thread.
class FacebookAppEvents {
 public:
  // The parameter name under which an event carries its currency code.
  static constexpr const char* ParameterNameCurrency = "fb_currency";

  static FacebookAppEvents& shared();

  // logEvent:parameters: — a parameters value that is not a dictionary counts as none; an empty
  // name is dropped.
  void logEvent(const std::string& name, const Json& parameters = Json::object());
  // logEvent:valueToSum:parameters:
  void logEvent(const std::string& name, double valueToSum,
                const Json& parameters);  // logEvent:valueToSum:parameters:

 private:
  FacebookAppEvents() = default;
};

}  // namespace orvane::platform::vendors::facebook
