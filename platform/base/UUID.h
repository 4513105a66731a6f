#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// A version 4 (random) UUID, written as the original platform prints it: upper-case hex in
// 8-4-4-4-12 groups ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class UUID {
 public:
  using Bytes = std::array<uint8_t, 16>;

  // A fresh random UUID.
  UUID();
  explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  // None unless `text` is 8-4-4-4-12 hex digits (either case).
  static std::optional<UUID> fromString(std::string_view text);
  static bool isValid(std::string_view text);

  // The text of a fresh random UUID.
  static std::string make();

  std::string UUIDString() const;
  const Bytes& bytes() const { return bytes_; }

  bool operator==(const UUID& other) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace orvane::platform
