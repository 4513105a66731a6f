#pragma once

#include <functional>
#include <memory>

#include "platform/base/ClassRegistry.h"
#include "shell/SDKFacade.h"

namespace orvane::shell {

// The shell's classes looked up by name: "AppController" (the application delegate, made with
// the facade `facade` gives, and its class methods for the game script), "SceneDelegate" (the scene
// configuration's delegate class) and the service classes project.json may name
// (registerServiceClasses).
void registerClasses(platform::ClassRegistry& registry,
                     std::function<std::shared_ptr<SDKFacade>()> facade);

// Every area's classes but the shell's.
void registerAreaClasses(platform::ClassRegistry& registry);

// Every area's classes and the shell's, with the SDK's own facade: the application's start-up.
void registerApplicationClasses(platform::ClassRegistry& registry);

// The native services a build's project.json may list under "serviceClassPath"; none of this
// build's own yet.
void registerServiceClasses(platform::ClassRegistry& registry);

}  // namespace orvane::shell
