#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::platform::vendors {

// One call that reached an outside service's stand-in: the operation's name and its arguments as
// a dictionary, in the order the stand-in received them.
struct RecordedCall {
  std::string name;
  Json arguments = Json::object();
};

// What every vendor sandbox keeps of the calls made on its stand-in, so tests assert on what
// reached the service. Safe from any thread.
class CallRecorder {
 public:
  void record(std::string name, Json arguments = Json::object());

  std::vector<RecordedCall> calls() const;
  std::vector<RecordedCall> callsNamed(std::string_view name) const;
  // The names of all calls, in order.
  std::vector<std::string> names() const;
  size_t count(std::string_view name) const;
  std::optional<RecordedCall> last(std::string_view name) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
};

}  // namespace orvane::platform::vendors
