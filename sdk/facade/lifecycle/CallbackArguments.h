#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

// How the named deliverers turn a callback's data (any value; an error record travels in its
// dictionary form) into the arguments of a receiver's method. A member that is absent reads as
// none, as a message to nothing answers nothing; data of the wrong kind throws
// std::invalid_argument, so the receiver's call fails with that reason, caught per receiver.
namespace orvane::lifecycle {

// The member `key` of dictionary data; null when it is absent or there is no data.
const Json& dataMember(const Json& data, std::string_view key);
// The error record `value` holds; `what` names it in the reason when it holds none.
Error errorArgument(const Json& value, std::string_view what);
// A text: none for null, a string as it is, anything else by its description.
std::optional<std::string> textArgument(const Json& value);
// A flag: a boolean, or a number other than 0.
bool flagArgument(const Json& value);

}  // namespace orvane::lifecycle
