/*
 * Reads a parsed JSON answer into a response record through the strategy_parsing helpers, so that
 * one wrong member costs only itself and not the whole answer.
 */
#include "sdk/ads/strategy/KVGameStrategyResponse.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"

namespace orvane {

std::optional<KVGameStrategyResponse> KVGameStrategyResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVGameStrategyResponse response;
  response.code = strategy_parsing::integerMember(dictionary, "code", false);
  response.message = strategy_parsing::messageMember(dictionary, "message");
  // An element that is not an object is dropped: "x", 1 and one scene object leave data with one
  // entry.
  response.data = strategy_parsing::arrayMember<KVGameSceneStrategy>(
      dictionary, "data", &KVGameSceneStrategy::sceneStrategyFromDictionary,
      strategy_parsing::kGameStrategyLog);
  return response;
}

std::string KVGameStrategyResponse::description() const {
  return format("<KVGameStrategyResponse: code=%ld, message=%@, scenes=%lu>", code, message,
                static_cast<unsigned long>(data.size()));
}

}  // namespace orvane
