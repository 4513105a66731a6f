#include "sdk/analytics/push/KVFCMResponse.h"

#include "platform/base/format.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::optional<KVFCMResponse> KVFCMResponse::responseFromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVFCMResponse response;
  response.code = KVJSONUtils::safeIntegerFromDictionary(dictionary, "code");
  response.message = KVJSONUtils::safeStringFromDictionary(dictionary, "message").value_or("");
  if (const Json* data = KVJSONUtils::member(dictionary, "data")) response.data = *data;
  // A trace id that is not text is shown as its description rather than dropped.
  response.trace_id = KVJSONUtils::safeStringFromDictionary(dictionary, "trace_id");
  return response;
}

std::string KVFCMResponse::description() const {
  return format("<%@: %p> code:%ld message:%@ data:%@ trace_id:%@", "KVFCMResponse",
                static_cast<const void*>(this), code, message, data, trace_id);
}

}  // namespace orvane
