#include "sdk/foundation/device/KVKeychainStore.h"

#include <cstdint>

namespace orvane {

using platform::Keychain;
using platform::OSStatus;

platform::KeychainQuery KVKeychainStore::query(std::string_view service, std::string_view account) {
  return {.service = std::string(service), .account = std::string(account)};
}

KVKeychainStore::Read KVKeychainStore::read(std::string_view service, std::string_view account) {
  auto found = Keychain::copyMatching(query(service, account), platform::KeychainMatchLimit::One);
  Read result{found.status, std::nullopt};
  if (found.status == platform::errSecSuccess && !found.items.empty() &&
      isUTF8(found.items.front().data)) {
    result.value = found.items.front().data;
  }
  return result;
}

OSStatus KVKeychainStore::write(std::string_view service, std::string_view account,
                                std::string_view value) {
  platform::KeychainChanges changes{
      .accessible = std::string(platform::kSecAttrAccessibleWhenUnlockedThisDeviceOnly),
      .data = std::string(value)};
  OSStatus status = Keychain::update(query(service, account), changes);
  if (status != platform::errSecItemNotFound) return status;

  status = add(service, account, value);
  // Another thread added the item between the two calls: ours is the later value.
  if (status == platform::errSecDuplicateItem) {
    status = Keychain::update(query(service, account), changes);
  }
  return status;
}

OSStatus KVKeychainStore::add(std::string_view service, std::string_view account,
                              std::string_view value) {
  return Keychain::add(
      {.service = std::string(service),
       .account = std::string(account),
       .accessible = std::string(platform::kSecAttrAccessibleWhenUnlockedThisDeviceOnly),
       .data = std::string(value)});
}

OSStatus KVKeychainStore::remove(std::string_view service, std::string_view account) {
  return Keychain::deleteItems(query(service, account));
}

bool KVKeychainStore::isUTF8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not text.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace orvane
