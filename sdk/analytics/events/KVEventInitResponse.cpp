#include "sdk/analytics/events/KVEventInitResponse.h"

#include "platform/base/format.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

std::optional<KVEventInitResponseData> KVEventInitResponseData::dataFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventInitResponseData data;
  const Json* config = KVJSONUtils::member(dictionary, "reportConfig");
  if (!config || !config->is_object()) config = KVJSONUtils::member(dictionary, "report_config");
  if (config && config->is_object()) {
    data.reportConfig = KVEventReportConfig::configFromDictionary(*config);
  }
  data.traceId = KVJSONUtils::stringMember(dictionary, "traceId");
  if (!data.traceId) data.traceId = KVJSONUtils::stringMember(dictionary, "trace_id");
  return data;
}

std::string KVEventInitResponseData::description() const {
  return format("<%@: %p> traceId=%@ config=%@", "KVEventInitResponseData",
                static_cast<const void*>(this), traceId,
                reportConfig ? reportConfig->description() : std::string("(null)"));
}

std::optional<KVEventInitResponse> KVEventInitResponse::responseFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventInitResponse response;
  if (const Json* code = KVJSONUtils::member(dictionary, "code")) {
    response.code = event_detail::integerValue(*code).value_or(0);
  }
  response.message = KVJSONUtils::stringMember(dictionary, "message").value_or("");
  if (const Json* data = KVJSONUtils::member(dictionary, "data"); data && data->is_object()) {
    response.data = KVEventInitResponseData::dataFromDictionary(*data);
  }
  return response;
}

std::string KVEventInitResponse::description() const {
  return format("<%@: %p> code=%ld message=%@ data=%@", "KVEventInitResponse",
                static_cast<const void*>(this), code, message,
                data ? data->description() : std::string("(null)"));
}

}  // namespace orvane
