#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/sandbox/VendorSandbox.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::firebase::detail {

// The service's side: what reached it.
struct FirebaseService {
  std::vector<FirebaseSandbox::Event> events;
  Json userProperties = Json::object();
  std::optional<std::string> userId;
};

// This process run's default app.
struct FirebaseRun {
  std::shared_ptr<FirebaseApp> defaultApp;
};

using FirebaseVendor = VendorSandbox<FirebaseService, FirebaseRun>;

inline FirebaseVendor& vendor() { return FirebaseVendor::instance(); }

}  // namespace orvane::platform::vendors::firebase::detail
