#include "sdk/ads/strategy/KVAdStrategyResponse.h"

#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "sdk/ads/strategy/KVAdStrategyParsing.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::optional<KVAdStrategyResponse> KVAdStrategyResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVAdStrategyResponse response;
  response.code = strategy_parsing::integerMember(dictionary, "code", false);
  // A message of another kind is kept as its text; a null one is no message.
  if (const Json* message = KVJSONUtils::member(dictionary, "message");
      message && !message->is_null()) {
    response.message = orvane::description(*message);
  }
  response.data = strategy_parsing::arrayMember<KVAdSceneStrategy>(
      dictionary, "data", &KVAdSceneStrategy::sceneStrategyFromDictionary);
  return response;
}

std::string KVAdStrategyResponse::description() const {
  return format("<KVAdStrategyResponse: code=%ld, message=%@, scenes=%lu>", code, message,
                static_cast<unsigned long>(data.size()));
}

}  // namespace orvane
