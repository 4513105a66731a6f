#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/CallRecorder.h"
#include "platform/vendors/SandboxDispatcher.h"
#include "platform/vendors/adjust/AdjustAttribution.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustEvent.h"
#include "platform/vendors/adjust/AdjustSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::adjust::detail {

// The service's side: its answers and what it received.
struct ServiceState {
  CallRecorder recorder;
  SandboxDispatcher dispatcher;
  std::mutex mutex;  // guards the members below
  std::optional<AdjustAttribution> attribution;
  std::optional<std::string> adid = std::string(AdjustSandbox::kDefaultAdid);
  SandboxDelivery attributionDelivery = SandboxDelivery::now();
  SandboxDelivery adidDelivery = SandboxDelivery::now();
  std::vector<AdjustEvent> events;
};

ServiceState& serviceState();

// This process run's instance and parameters; owned by Singletons, so a restart forgets them.
struct ProcessState : SharedInstance<ProcessState> {
  std::mutex mutex;
  std::optional<AdjustConfig> config;
  Json partnerParameters = Json::object();
  Json callbackParameters = Json::object();
};

// Null only during teardown.
std::shared_ptr<ProcessState> processState();

}  // namespace orvane::platform::vendors::adjust::detail
