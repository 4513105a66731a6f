#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/Keychain.h"

namespace orvane {

// One generic-password item of the SDK, named by service and account, kept readable when
// unlocked and on this device only. Shared by the login identity and the access token so that
// both read and write their items the same careful way.
class KVKeychainStore {
 public:
  struct Read {
    platform::OSStatus status = platform::errSecItemNotFound;
    // The value when status is success and the bytes are UTF-8 text.
    std::optional<std::string> value;
  };

  static Read read(std::string_view service, std::string_view account);
  // Updates the item in place when it exists and adds it otherwise, so a refused write leaves the
  // old value as it was. Answers the status of the write that decided.
  static platform::OSStatus write(std::string_view service, std::string_view account,
                                  std::string_view value);
  // Adds the item only when there is none: errSecDuplicateItem tells that one exists already.
  static platform::OSStatus add(std::string_view service, std::string_view account,
                                std::string_view value);
  static platform::OSStatus remove(std::string_view service, std::string_view account);

  static bool isUTF8(std::string_view bytes);

 private:
  static platform::KeychainQuery query(std::string_view service, std::string_view account);
};

}  // namespace orvane
