#include "platform/vendors/sandbox/CallRecorder.h"

#include <algorithm>
#include <utility>

namespace orvane::platform::vendors {

void CallRecorder::record(std::string name, Json arguments) {
  if (!arguments.is_object()) arguments = Json::object();
  std::lock_guard lock(mutex_);
  calls_.push_back(RecordedCall{std::move(name), std::move(arguments)});
}

std::vector<RecordedCall> CallRecorder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<RecordedCall> CallRecorder::callsNamed(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedCall> named;
  for (const auto& call : calls_) {
    if (call.name == name) named.push_back(call);
  }
  return named;
}

std::vector<std::string> CallRecorder::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(calls_.size());
  for (const auto& call : calls_) names.push_back(call.name);
  return names;
}

size_t CallRecorder::count(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                           [&](const RecordedCall& c) { return c.name == name; }));
}

std::optional<RecordedCall> CallRecorder::last(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->name == name) return *it;
  }
  return std::nullopt;
}

void CallRecorder::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace orvane::platform::vendors
