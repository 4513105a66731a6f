#pragma once

#include <string>

namespace orvane::platform::engine {

// The engine's script set-up calls of the application's start hook.

// The key of enciphered scripts; empty: scripts are plain text. The stand-in reads plain text
// only and records the key (jsbXxteaKey).
void jsb_set_xxtea_key(const std::string& key);
std::string jsbXxteaKey();

// Points the script engine's file access at the main bundle: a script path is a path inside the
// bundle (one that would lead outside it reads nothing), reported under its full path.
void jsb_init_file_operation_delegate();

// Reads the script through the file access and runs it; false when it cannot be read or throws
// (an exception also reaches the exception callback).
bool jsb_run_script(const std::string& path);

}  // namespace orvane::platform::engine
