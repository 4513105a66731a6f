#include "sdk/facade/lifecycle/OVLifecycleStateHistoryItem.h"

#include <cmath>
#include <cstdint>

#include "platform/base/DateFormat.h"
#include "platform/base/format.h"

namespace orvane {

std::string OVLifecycleStateHistoryItem::description() const {
  // A date prints in UTC to the second, as the original's date objects describe themselves.
  const platform::DateFormat dateFormat("yyyy-MM-dd HH:mm:ss Z", "UTC", "en_US_POSIX");
  const auto millis = static_cast<int64_t>(std::floor(timestamp * 1000));
  return format("<OVLifecycleStateHistoryItem: state=%@, event=%@, timestamp=%@, duration=%.2fs>",
                OVLifecycleStateDescription(state), OVLifecycleEventDescription(triggerEvent),
                dateFormat.stringFromDate(millis), duration);
}

}  // namespace orvane
