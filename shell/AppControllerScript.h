#pragma once

#include <vector>

#include "platform/base/ClassRegistry.h"
#include "shell/ScriptMethodTable.h"

namespace orvane::shell {

// Every class method of AppController the game script may call, with its declared argument and
// result types: the script bridge reaches these and nothing else. The view helpers
// (keyWindow, topMostViewController, topViewControllerFrom:) are not among them.
const std::vector<ScriptMethod>& appControllerScriptMethods();

// Registers the table under "AppController".
void registerAppControllerScript(platform::ClassRegistry& registry);

}  // namespace orvane::shell
