#include "sdk/analytics/events/KVEventAddResponse.h"

#include "platform/base/format.h"
#include "sdk/analytics/events/KVEventReportConfig.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::optional<KVEventAddResponse> KVEventAddResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventAddResponse response;
  if (const Json* code = KVJSONUtils::member(dictionary, "code")) {
    response.code = event_detail::integerValue(*code).value_or(0);
  }
  response.message = KVJSONUtils::stringMember(dictionary, "message").value_or("");
  response.data = KVJSONUtils::stringMember(dictionary, "data");
  response.traceId = KVJSONUtils::stringMember(dictionary, "traceId");
  if (!response.traceId) response.traceId = KVJSONUtils::stringMember(dictionary, "trace_id");
  return response;
}

std::string KVEventAddResponse::description() const {
  return format("<%@: %p> code=%ld message=%@ traceId=%@", "KVEventAddResponse",
                static_cast<const void*>(this), code, message, traceId);
}

}  // namespace orvane
