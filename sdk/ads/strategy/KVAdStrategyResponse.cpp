/*
 * Fills a response record from the received envelope by way of the shared member readers.
 */
#include "sdk/ads/strategy/KVAdStrategyResponse.h"

#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"

namespace orvane {

std::optional<KVAdStrategyResponse> KVAdStrategyResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVAdStrategyResponse response;
  // `false` keeps a code of another kind out of the log; it becomes 0, which isSuccess() rejects.
  response.code = strategy_parsing::integerMember(dictionary, "code", false);
  response.message = strategy_parsing::messageMember(dictionary, "message");
  response.data = strategy_parsing::arrayMember<KVAdSceneStrategy>(
      dictionary, "data", &KVAdSceneStrategy::sceneStrategyFromDictionary);
  return response;
}

std::string KVAdStrategyResponse::description() const {
  // Gives the number of scenes only, cast to the type that %lu expects.
  return format("<KVAdStrategyResponse: code=%ld, message=%@, scenes=%lu>", code, message,
                static_cast<unsigned long>(data.size()));
}

}  // namespace orvane
