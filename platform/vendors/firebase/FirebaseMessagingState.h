#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/CallRecorder.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"

// Shared by the messaging stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::firebase::detail {

// The messaging service's side: what it answers and what it holds for this device.
struct MessagingServiceState {
  CallRecorder recorder;
  SandboxDispatcher dispatcher;
  std::mutex mutex;  // guards the members below
  std::optional<std::string> token;
  std::optional<Error> tokenError;
  SandboxDelivery tokenDelivery;
  bool requiresAPNSToken = false;
  std::optional<Error> topicError;
  SandboxDelivery topicDelivery;
  std::set<std::string> topics;
};

MessagingServiceState& messagingServiceState();

// Sets the defaults; the caller holds the mutex.
void restoreMessagingDefaults(MessagingServiceState& state);

}  // namespace orvane::platform::vendors::firebase::detail
