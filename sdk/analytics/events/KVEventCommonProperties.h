#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The common properties a caller sets on the event pipeline: under each key a value, or a
// callback that gives the value each time the properties are resolved; kept in the order keys
// were first set. A plain value type; the pipeline keeps one on its state queue.
class KVEventCommonProperties {
 public:
  using Provider = std::function<Json()>;
  using Value = std::variant<Json, Provider>;
  using Entries = std::vector<std::pair<std::string, Value>>;

  // Sets each entry in turn, empty keys skipped: a null value or an empty callback removes its
  // key, another value replaces the key's in place or joins at the end. Gives the keys that asked
  // for removal, in order, whether or not they were set.
  std::vector<std::string> set(const Entries& entries);
  void remove(const std::string& key);
  void clear();

  // Every key with its value now, in order. A callback is called each time; one that throws, like
  // a null value, leaves its key out.
  Json resolved() const;

  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

}  // namespace orvane
