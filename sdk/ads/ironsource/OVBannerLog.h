/*
 * Each of the three templates joins the prefix to a format string and forwards it, with its
 * arguments, to the shared logger at one level.
 */
#pragma once

#include <string>

#include "sdk/foundation/log/KVLogUtils.h"

// The IronSource banner's log lines: tag BANNER, each beginning "🏷️ [Banner] ".
namespace orvane::banner_log {

template <class... Args>
void info(const char* format, const Args&... args) {
  // The joined string is a temporary and its pointer is valid only until this call ends.
  KVLogUtils::info(KVLogTagBanner, (std::string("🏷️ [Banner] ") + format).c_str(), args...);
}
template <class... Args>
void warning(const char* format, const Args&... args) {
  KVLogUtils::warning(KVLogTagBanner, (std::string("🏷️ [Banner] ") + format).c_str(), args...);
}
template <class... Args>
void error(const char* format, const Args&... args) {
  KVLogUtils::error(KVLogTagBanner, (std::string("🏷️ [Banner] ") + format).c_str(), args...);
}

}  // namespace orvane::banner_log
