#pragma once

#include "platform/base/ClassRegistry.h"

namespace orvane::account::login {

// The login classes that other areas reach by name: "KVLoginDialogManager" (the re-login card and
// the account login) and "KVLoginService" (the signed guest login).
void registerClasses(platform::ClassRegistry& registry);

}  // namespace orvane::account::login
