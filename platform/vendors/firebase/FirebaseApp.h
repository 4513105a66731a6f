#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"

namespace orvane::platform::vendors::firebase {

// Firebase core: the default app of the process.
//
// configure() creates it only from "GoogleService-Info.plist" in the main bundle; without that
// file it writes an error entry to the system log, as the real library complains, and leaves no
// app. A second configure() is refused the same way and keeps the first app (the real library
// would stop the process). The app belongs to the process run: a restart forgets it.
//
// Messaging (tokens, topics and its delegate) will join this folder with push messaging.
//
// Safe from any thread.
class FirebaseApp {
 public:
  static constexpr const char* kServiceFileName = "GoogleService-Info";
  static constexpr const char* kServiceFileExtension = "plist";

  static void configure();
  // None until configure() succeeded.
  static std::shared_ptr<FirebaseApp> defaultApp();

  FirebaseApp(std::string name, Json options);

  const std::string& name() const { return name_; }
  // The entries of the service file (empty when it is not a readable property list).
  const Json& options() const { return options_; }

 private:
  const std::string name_;
  const Json options_;
};

}  // namespace orvane::platform::vendors::firebase
