#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/vendors/CallRecorder.h"
#include "platform/vendors/thinkingdata/TDConfig.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::thinkingdata::detail {

// The service's side: what it keeps for the player and what it received.
struct ServiceState {
  CallRecorder recorder;
  std::mutex mutex;  // guards the members below
  std::string deviceId = ThinkingDataSandbox::kDefaultDeviceId;
  std::string distinctId = ThinkingDataSandbox::kDefaultDistinctId;
  std::optional<std::string> accountId;
  Json superProperties = Json::object();
  Json userProperties = Json::object();
  std::vector<ThinkingDataSandbox::Event> events;
};

ServiceState& serviceState();

// The instances of this process run; owned by Singletons, so a restart forgets them.
struct ProcessState : SharedInstance<ProcessState> {
  std::mutex mutex;
  std::vector<TDConfig> instances;
};

// Null only during teardown.
std::shared_ptr<ProcessState> processState();

}  // namespace orvane::platform::vendors::thinkingdata::detail
