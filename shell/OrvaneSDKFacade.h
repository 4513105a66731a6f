#pragma once

#include <memory>

#include "shell/SDKFacade.h"

namespace orvane::shell {

// The SDK's facade, OrvaneSDKPublic's shared instance, as the shell talks to it.
std::shared_ptr<SDKFacade> makeOrvaneSDKFacade();

}  // namespace orvane::shell
