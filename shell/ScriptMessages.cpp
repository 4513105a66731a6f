/*
 * Carries text payloads from any thread to a script function by way of the main queue. post() only
 * queues; deliver() runs later, picks the function for the channel, and calls it or logs the drop
 * with the payload reduced by loggable().
 */
#include "shell/ScriptMessages.h"

#include <algorithm>
#include <utility>

#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "platform/engine/ScriptEngine.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

namespace {

void deliver(ScriptMessages::Channel channel, const std::string& payload) {
  const char* function = channel == ScriptMessages::Channel::Message
                             ? ScriptMessages::kMessageFunction
                             : ScriptMessages::kUserFunction;
  // Looked up at delivery, not when posting, because the engine may stop while the message waits.
  auto engine = platform::engine::ScriptEngine::sharedUnlessTearingDown();
  if (!engine || !engine->isValid()) {
    KVLogUtils::warning(KVLogTagGeneral, "script engine not running; %s(%@) dropped", function,
                        ScriptMessages::loggable(payload));
    return;
  }
  engine->callFunction(function, {Json(payload)});
}

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void ScriptMessages::post(Channel channel, std::string payload) {
  platform::dispatch::mainQueue().async(
      [channel, payload = std::move(payload)] { deliver(channel, payload); });
}

std::string ScriptMessages::loggable(std::string_view payload, bool debugEnvironment) {
  if (debugEnvironment) return std::string(payload);
  // Without a separator find_first_of() gives npos and the whole payload is the kind: "playAds"
  // shows in full, while "saved game text" fails on its spaces and shows "(15 bytes)".
  const std::string_view kind = payload.substr(0, payload.find_first_of("-|"));
  if (std::all_of(kind.begin(), kind.end(), isWordCharacter)) return std::string(kind);
  return "(" + std::to_string(payload.size()) + " bytes)";
}

std::string ScriptMessages::loggable(std::string_view payload) {
  return loggable(payload, KVLogUtils::isDebugEnvironment());
}

}  // namespace orvane::shell
