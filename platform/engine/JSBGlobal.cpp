/*
 * Makes the script engine load its scripts from the main bundle and runs them from there.
 * jsb_init_file_operation_delegate has to come before jsb_run_script, since without a delegate
 * ScriptEngine::runScript opens the path as a plain file. The key is only stored for jsbXxteaKey
 * and takes no part in reading.
 */
#include "platform/engine/JSBGlobal.h"

#include <fstream>
#include <sstream>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/Bundle.h"

namespace orvane::platform::engine {

namespace {

struct ScriptKey : SharedInstance<ScriptKey> {
  std::string key;
};

std::optional<std::filesystem::path> bundleScript(const std::string& path) {
  auto bundle = Bundle::mainBundle();
  if (!bundle) return std::nullopt;
  return bundle->pathForResource(path, "");
}

}  // namespace

void jsb_set_xxtea_key(const std::string& key) {
  EngineSandbox::record("jsb_set_xxtea_key");
  ScriptKey::ref().key = key;
}

std::string jsbXxteaKey() { return ScriptKey::ref().key; }

void jsb_init_file_operation_delegate() {
  ORVANE_ASSERT_MAIN_THREAD();
  EngineSandbox::record("jsb_init_file_operation_delegate");
  ScriptEngine::FileOperationDelegate delegate;
  delegate.getStringFromFile = [](const std::string& path) -> std::optional<std::string> {
    auto file = bundleScript(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  };
  delegate.getFullPath = [](const std::string& path) {
    // A path that does not resolve in the bundle comes back unchanged, not empty.
    auto file = bundleScript(path);
    return file ? file->string() : path;
  };
  ScriptEngine::getInstance().setFileOperationDelegate(std::move(delegate));
}

bool jsb_run_script(const std::string& path) {
  ORVANE_ASSERT_MAIN_THREAD();
  EngineSandbox::record("jsb_run_script " + path);
  ScriptResult result = ScriptEngine::getInstance().runScript(path);
  // An exception thrown by the script has already gone through Impl::fail to the exception
  // callback. Only the other failures, such as an unreadable file or an engine that is not
  // started, are logged here.
  if (!result.ok && !result.threw) {
    log("jsb_run_script: %s", result.exception.message);
  }
  return result.ok;
}

}  // namespace orvane::platform::engine
