#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/CallRecorder.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::firebase::detail {

// The service's side: what reached it.
struct ServiceState {
  CallRecorder recorder;
  std::mutex mutex;  // guards the members below
  std::vector<FirebaseSandbox::Event> events;
  Json userProperties = Json::object();
  std::optional<std::string> userId;
};

ServiceState& serviceState();

// This process run's default app; owned by Singletons, so a restart forgets it.
struct ProcessState : SharedInstance<ProcessState> {
  std::mutex mutex;
  std::shared_ptr<FirebaseApp> defaultApp;
};

// Null only during teardown.
std::shared_ptr<ProcessState> processState();

}  // namespace orvane::platform::vendors::firebase::detail
