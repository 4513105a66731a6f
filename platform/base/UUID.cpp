#include "platform/base/UUID.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <cstring>
#include <random>

#include "platform/base/LogSink.h"

namespace orvane::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHyphenAt(size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RAND_bytes costs about as much per call as for a few hundred bytes: each thread draws a pool
// of identifiers' worth at once. A forked child empties the forking thread's pool (the only
// thread it has), so parent and child never hand out the same bytes.
struct RandomPool {
  std::array<uint8_t, 16 * 32> bytes{};
  size_t used = bytes.size();
};
thread_local RandomPool pool;

void emptyPoolAfterFork() { pool.used = pool.bytes.size(); }

bool takeFromPool(UUID::Bytes& out) {
  static const bool registered = ::pthread_atfork(nullptr, nullptr, emptyPoolAfterFork) == 0;
  (void)registered;
  if (pool.used + out.size() > pool.bytes.size()) {
    if (RAND_bytes(pool.bytes.data(), static_cast<int>(pool.bytes.size())) != 1) return false;
    pool.used = 0;
  }
  std::memcpy(out.data(), pool.bytes.data() + pool.used, out.size());
  std::memset(pool.bytes.data() + pool.used, 0, out.size());  // handed out once
  pool.used += out.size();
  return true;
}

void fillRandom(UUID::Bytes& bytes) {
  if (takeFromPool(bytes)) return;
  // Only when OpenSSL cannot seed itself; the OS source still gives unpredictable bytes.
  writeLog("com.orvane", "UUID", LogType::Error, true,
           "RAND_bytes failed; using the system's random device");
  std::random_device device;
  for (auto& byte : bytes) byte = static_cast<uint8_t>(device());
}

}  // namespace

UUID::UUID() {
  fillRandom(bytes_);
  bytes_[6] = static_cast<uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  size_t nibble = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isHyphenAt(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
    ++nibble;
  }
  return UUID(bytes);
}

bool UUID::isValid(std::string_view text) { return fromString(text).has_value(); }

std::string UUID::make() { return UUID().UUIDString(); }

std::string UUID::UUIDString() const {
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHexDigits[bytes_[i] >> 4];
    text += kHexDigits[bytes_[i] & 0x0F];
  }
  return text;
}

}  // namespace orvane::platform
