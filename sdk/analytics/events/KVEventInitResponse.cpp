#include "sdk/analytics/events/KVEventInitResponse.h"

#include "platform/base/format.h"

namespace orvane {

using event_detail::stringMember;

std::optional<KVEventInitResponseData> KVEventInitResponseData::dataFromDictionary(
    const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  KVEventInitResponseData data;
  auto config = dictionary.find("reportConfig");
  if (config == dictionary.end() || !config->is_object()) config = dictionary.find("report_config");
  if (config != dictionary.end() && config->is_object()) {
    data.reportConfig = KVEventReportConfig::configFromDictionary(*config);
  }
  data.traceId = stringMember(dictionary, "traceId");
  if (!data.traceId) data.traceId = stringMember(dictionary, "trace_id");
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
  if (auto code = dictionary.find("code"); code != dictionary.end()) {
    response.code = event_detail::integerValue(*code).value_or(0);
  }
  response.message = stringMember(dictionary, "message").value_or("");
  if (auto data = dictionary.find("data"); data != dictionary.end() && data->is_object()) {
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
