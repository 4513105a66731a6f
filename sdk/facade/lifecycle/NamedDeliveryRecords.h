#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Json.h"

// The records of the deliverers of named callbacks (the callback manager, the Facebook
// forwarder), which differ only in their result type.
namespace orvane::lifecycle {

// One entry of a named deliverer's log.
template <class Result>
struct NamedLogItem {
  std::string callbackType;  // the callback's name
  double timestamp = 0;      // when the delivery began, seconds since 1970
  Result result{};
  double duration = 0;                          // seconds
  uint64_t handlerCount = 0;                    // delegates the callback was offered to
  std::optional<std::string> errorDescription;  // nothing sets it
  Json data;                                    // the callback's data; null for none
};

// A callback queued while handling was paused.
template <class Result>
struct PendingDelivery {
  std::string callbackType;
  Json data;
  double timestamp = 0;  // when it was queued
  std::function<void(Result)> completion;
};

// An item as the exports write it.
template <class Result>
Json namedExportItem(const NamedLogItem<Result>& item) {
  return Json{{"callbackType", item.callbackType},
              {"timestamp", item.timestamp},
              {"result", item.result},
              {"duration", item.duration},
              {"handlerCount", item.handlerCount},
              {"error", item.errorDescription ? Json(*item.errorDescription) : Json(nullptr)},
              {"hasData", item.data.is_null() ? 0 : 1}};
}

}  // namespace orvane::lifecycle
