/*
 * Builds the two-field request value by moving its arguments in, and renders it as a JSON object
 * or as readable text.
 */
#include "sdk/analytics/events/KVEventReportInitRequest.h"

#include "platform/base/format.h"

namespace orvane {

KVEventReportInitRequest KVEventReportInitRequest::requestWithAppId(std::string appId,
                                                                    std::string krtId) {
  return KVEventReportInitRequest{std::move(appId), std::move(krtId)};
}

Json KVEventReportInitRequest::toDictionary() const {
  // Starting from an object rather than null makes two empty ids give {} instead of null.
  Json body = Json::object();
  if (!appId.empty()) body["appId"] = appId;
  if (!krtId.empty()) body["krtId"] = krtId;
  return body;
}

std::string KVEventReportInitRequest::description() const {
  return format("<%@: %p> appId=%@ krtId=%@", "KVEventReportInitRequest",
                static_cast<const void*>(this), appId, krtId);
}

}  // namespace orvane
