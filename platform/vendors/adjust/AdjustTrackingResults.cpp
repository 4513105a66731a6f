#include "platform/vendors/adjust/AdjustTrackingResults.h"

#include "platform/base/Description.h"

namespace orvane::platform::vendors::adjust {

Json AdjustEventSuccess::toDictionary() const {
  return Json{
      {"message", message},       {"timestamp", timestamp},   {"adid", adid},
      {"eventToken", eventToken}, {"callbackId", callbackId}, {"jsonResponse", jsonResponse}};
}

std::string AdjustEventSuccess::description() const { return orvane::description(toDictionary()); }

Json AdjustEventFailure::toDictionary() const {
  return Json{{"message", message},          {"timestamp", timestamp},   {"adid", adid},
              {"eventToken", eventToken},    {"callbackId", callbackId}, {"willRetry", willRetry},
              {"jsonResponse", jsonResponse}};
}

std::string AdjustEventFailure::description() const { return orvane::description(toDictionary()); }

Json AdjustSessionSuccess::toDictionary() const {
  return Json{{"message", message},
              {"timestamp", timestamp},
              {"adid", adid},
              {"jsonResponse", jsonResponse}};
}

std::string AdjustSessionSuccess::description() const {
  return orvane::description(toDictionary());
}

Json AdjustSessionFailure::toDictionary() const {
  return Json{{"message", message},
              {"timestamp", timestamp},
              {"adid", adid},
              {"willRetry", willRetry},
              {"jsonResponse", jsonResponse}};
}

std::string AdjustSessionFailure::description() const {
  return orvane::description(toDictionary());
}

}  // namespace orvane::platform::vendors::adjust
