#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// A lifecycle extension of the registry: an object filed under its identifier. One without an
// identifier cannot be registered; one that does not answer a priority is ordered at the
// default.
class OVLifecycleExtension {
 public:
  virtual ~OVLifecycleExtension() = default;

  virtual std::optional<std::string> extensionIdentifier() const { return std::nullopt; }
  virtual std::optional<int64_t> extensionPriority() const { return std::nullopt; }
};

}  // namespace orvane
