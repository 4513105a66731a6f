#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/base/Error.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"
#include "platform/vendors/sandbox/VendorSandbox.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"

// Shared by the messaging stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::firebase::detail {

// The messaging service's side: what it answers and what it holds for this device. The process
// run's side is FirebaseMessaging itself, a shared instance.
struct MessagingService {
  std::optional<std::string> token = std::string(FirebaseMessagingSandbox::kDefaultToken);
  std::optional<Error> tokenError;
  SandboxDelivery tokenDelivery = SandboxDelivery::now();
  bool requiresAPNSToken = false;
  std::optional<Error> topicError;
  SandboxDelivery topicDelivery = SandboxDelivery::now();
  std::set<std::string> topics;
};

using MessagingVendor = VendorSandbox<MessagingService>;

inline MessagingVendor& messagingVendor() { return MessagingVendor::instance(); }

}  // namespace orvane::platform::vendors::firebase::detail
