#pragma once

#include <string>
#include <string_view>

namespace orvane::shell {

// The channel through which the game script hears of native outcomes: short text messages,
// each handed to a global script function as its one string argument.
//
// post() returns at once; on the main queue, in the order posted (from any thread), the message
// becomes a call of the channel's function with the payload as it is: nothing is cut, escaped or
// evaluated, so quotes, line breaks, NUL and megabytes arrive unchanged and invalid UTF-8 arrives
// as U+FFFD. A missing function, or one that throws, reaches the script engine's exception
// callback; a message that finds the script engine stopped is dropped with a log line.
class ScriptMessages {
 public:
  enum class Channel {
    Message,  // iOSSendMsg
    User,     // iOSSendUserMsg
  };

  static constexpr const char* kMessageFunction = "iOSSendMsg";
  static constexpr const char* kUserFunction = "iOSSendUserMsg";

  static void post(Channel channel, std::string payload);

  // What a log line may show of a payload: all of it in a debug environment; elsewhere only its
  // kind, the text up to the first "-" or "|" ("iOSBuySendMsg", "onLogin"), since payloads carry
  // transaction ids and the game's saved data. A kind that is not a plain word (ASCII letters,
  // digits, "_"), such as a JSON command, shows as its length: "(42 bytes)".
  static std::string loggable(std::string_view payload, bool debugEnvironment);
  static std::string loggable(std::string_view payload);
};

}  // namespace orvane::shell
