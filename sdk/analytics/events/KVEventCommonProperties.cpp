#include "sdk/analytics/events/KVEventCommonProperties.h"

#include <algorithm>

namespace orvane {

namespace {

bool asksForRemoval(const KVEventCommonProperties::Value& value) {
  if (std::holds_alternative<Json>(value)) return std::get<Json>(value).is_null();
  return !std::get<KVEventCommonProperties::Provider>(value);
}

}  // namespace

std::vector<std::string> KVEventCommonProperties::set(const Entries& entries) {
  std::vector<std::string> removed;
  for (const auto& [key, value] : entries) {
    if (key.empty()) continue;
    auto existing = std::find_if(entries_.begin(), entries_.end(),
                                 [&key = key](const auto& entry) { return entry.first == key; });
    if (asksForRemoval(value)) {
      if (existing != entries_.end()) entries_.erase(existing);
      removed.push_back(key);
    } else if (existing != entries_.end()) {
      existing->second = value;
    } else {
      entries_.emplace_back(key, value);
    }
  }
  return removed;
}

void KVEventCommonProperties::remove(const std::string& key) {
  std::erase_if(entries_, [&key](const auto& entry) { return entry.first == key; });
}

void KVEventCommonProperties::clear() { entries_.clear(); }

Json KVEventCommonProperties::resolved() const {
  Json resolved = Json::object();
  for (const auto& [key, value] : entries_) {
    Json current;
    if (std::holds_alternative<Json>(value)) {
      current = std::get<Json>(value);
    } else if (const auto& provider = std::get<Provider>(value)) {
      // A caller's callback: whatever goes wrong in it stays out of the pipeline.
      try {
        current = provider();
      } catch (...) {
        current = nullptr;
      }
    }
    if (current.is_null() || current.is_discarded()) continue;
    resolved[key] = std::move(current);
  }
  return resolved;
}

}  // namespace orvane
