#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "sdk/analytics/events/KVEventReportConfig.h"

namespace orvane {

// The "data" of an event-init answer.
struct KVEventInitResponseData {
  std::optional<KVEventReportConfig> reportConfig;
  std::optional<std::string> traceId;

  // "reportConfig" else "report_config"; "traceId" else "trace_id". None unless an object.
  static std::optional<KVEventInitResponseData> dataFromDictionary(const Json& dictionary);
  std::string description() const;  // "<KVEventInitResponseData: 0x…> traceId=… config=…"
};

// The event-init answer: "code" 200 and 0 are both success.
struct KVEventInitResponse {
  int64_t code = 0;
  std::string message;  // empty when the answer has none
  std::optional<KVEventInitResponseData> data;

  bool isSuccess() const { return code == 200 || code == 0; }

  // None unless an object; "code" a number or numeric string (else 0), "message" a string.
  static std::optional<KVEventInitResponse> responseFromDictionary(const Json& dictionary);
  std::string description() const;  // "<KVEventInitResponse: 0x…> code=… message=… data=…"
};

}  // namespace orvane
