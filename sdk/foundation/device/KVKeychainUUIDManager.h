#pragma once

#include <optional>
#include <string>

#include "platform/system/Keychain.h"

namespace orvane {

// The login device identity: a random UUID text that names this installation to the maker's
// login service. It lives in the keychain (generic password, service "com.kv.orvanesdk",
// account "com.kv.orvanesdk.login.uuid", readable when unlocked, this device only), so it
// survives a reinstall but never moves to another device. Class operations only; no state.
//
// Losing the identity splits a player's history, so only a keychain answer of "not found"
// counts as "no identity": any other read failure (a locked device, say) is reported as
// "unavailable for now" and nothing is created over it, and a save never removes the old item
// before the new value is in place.
class KVKeychainUUIDManager {
 public:
  static constexpr const char* kService = "com.kv.orvanesdk";
  static constexpr const char* kAccount = "com.kv.orvanesdk.login.uuid";

  // The stored identity, or a fresh one that is saved and returned (even when the save fails).
  // None while the keychain cannot be read: callers treat the identity as unavailable and ask
  // again later. An empty or unreadable stored value is replaced by a fresh one.
  static std::optional<std::string> getOrCreateLoginUUID();
  // A non-empty identity is stored. Never creates one.
  static bool hasLoginUUID();
  // The stored value; none when missing, unreadable or the keychain fails.
  static std::optional<std::string> getLoginUUIDFromKeychain();
  // Replaces the stored value in place (adds it when there is none); false when the keychain
  // refused, in which case the old value stays.
  static bool saveLoginUUIDToKeychain(const std::string& uuid);  // saveLoginUUIDToKeychain:
  static void clearLoginUUID();

 private:
  // The stored value with the read's status; logs the outcome.
  static std::optional<std::string> read(platform::OSStatus& status);
};

}  // namespace orvane
