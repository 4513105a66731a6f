#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::firebase {

// Firebase Analytics as the SDK calls it. Whatever reaches it is kept by FirebaseSandbox, also
// before FirebaseApp::configure() (the stand-in does not model the real library dropping such
// calls; the SDK checks for the default app itself where it must). Safe from any thread.
class FirebaseAnalytics {
 public:
  // A parameters value that is not a dictionary counts as none; an empty name is dropped.
  static void logEventWithName(const std::string& name, const Json& parameters = Json::object());
  // setUserPropertyString:forName: — no value clears the property.
  static void setUserPropertyString(const std::optional<std::string>& value,
                                    const std::string& name);
  // setUserID: — no value clears the user id.
  static void setUserID(const std::optional<std::string>& userId);
};

}  // namespace orvane::platform::vendors::firebase
