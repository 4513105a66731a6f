#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::shell {

// What the outside world does in this run of the application, from the bundle's sandbox.json:
// a JSON object whose members set the stand-ins' sandboxes. Without the file every stand-in keeps
// its default (ads fill, consent is given, the store sells what it lists, the push service
// answers).
//
//   "device"               the phone (DeviceProfile::fromJson)
//   "application"          {"opensURLs": false}: the system opens no URL the game asks for
//   "remoteNotifications"  {"deviceToken": "...", "failure": <error>, "delayMs": 250}
//   "audioSession"         {"categoryError": <error>, "activationError": <error>}
//   "store"                {"products": [{"productId", "title", "description", "price",
//                          "currencyCode" ("USD"), "locale", "introductoryPrice"}],
//                          "canMakePayments": true, "outcome": "purchase" | "cancel" | "fail" |
//                          "defer", "delayMs": 300}
//
// An error is {"domain": "...", "code": 1, "message": "..."}. Read leniently: a member of the
// wrong type is skipped with a problem line; members this build has no stand-in for are named in
// the problems too. Answers the problems, in file order.
std::vector<std::string> applySandboxes(const Json& sandbox);

// Reads <bundle>/sandbox.json and applies it; a missing file is no problem, an unreadable one is.
std::vector<std::string> applyBundleSandboxes(const std::filesystem::path& bundle);

}  // namespace orvane::shell
