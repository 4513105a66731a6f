#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/SharedInstance.h"

namespace orvane {

// The texts of the login cards, from a table held in the program in six languages ("en",
// "zh-Hans", "zh-Hant", "ja", "ko", "pt"). The language is the forced code when one is set, else
// the first of the system's preferred languages, matched by prefix; a key the language lacks
// falls back to English. The forced code belongs to this process run and is guarded by a lock,
// so any thread may read or set it.
class KVLocalizationHelper : private platform::SharedInstance<KVLocalizationHelper> {
 public:
  explicit KVLocalizationHelper(Key) {}

  // None for a key that neither the language nor English holds.
  static std::optional<std::string> localizedStringForKey(
      std::string_view key);  // localizedStringForKey:
  // None or "" follows the system again.
  static void setForcedLanguageCode(
      const std::optional<std::string>& code);  // setForcedLanguageCode:
  static std::optional<std::string> forcedLanguageCode();

  // The table's language for a code: "zh-Hant", "zh-TW", "zh-HK" → "zh-Hant"; "zh-Hans",
  // "zh-CN", "zh" → "zh-Hans"; then "ja", "ko", "pt"; anything else "en" (all by prefix).
  static std::string tableLanguageForCode(std::string_view code);
  // The code in use now: the forced one when non-empty, else the first preferred language.
  static std::string currentLanguageCode();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> forcedLanguageCode_;  // OVForcedLoginDialogLanguageCode
};

}  // namespace orvane
