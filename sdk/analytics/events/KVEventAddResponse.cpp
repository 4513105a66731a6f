#include "sdk/analytics/events/KVEventAddResponse.h"

#include "platform/base/format.h"
#include "sdk/analytics/events/KVEventReportConfig.h"

namespace orvane {

using event_detail::stringMember;

std::optional<KVEventAddResponse> KVEventAddResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventAddResponse response;
  if (auto code = dictionary.find("code"); code != dictionary.end()) {
    response.code = event_detail::integerValue(*code).value_or(0);
  }
  response.message = stringMember(dictionary, "message").value_or("");
  response.data = stringMember(dictionary, "data");
  response.traceId = stringMember(dictionary, "traceId");
  if (!response.traceId) response.traceId = stringMember(dictionary, "trace_id");
  return response;
}

std::string KVEventAddResponse::description() const {
  return format("<%@: %p> code=%ld message=%@ traceId=%@", "KVEventAddResponse",
                static_cast<const void*>(this), code, message, traceId);
}

}  // namespace orvane
