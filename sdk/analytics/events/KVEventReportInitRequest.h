#pragma once

#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The body of the event-init request.
struct KVEventReportInitRequest {
  std::string appId;
  std::string krtId;

  static KVEventReportInitRequest requestWithAppId(std::string appId,
                                                   std::string krtId);  // requestWithAppId:krtId:
  // "appId" and "krtId", each only when non-empty.
  Json toDictionary() const;
  std::string description() const;  // "<KVEventReportInitRequest: 0x…> appId=… krtId=…"
};

}  // namespace orvane
