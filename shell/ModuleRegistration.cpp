#include "shell/ModuleRegistration.h"

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Bindings.h"
#include "platform/engine/JSBClassType.h"
#include "platform/engine/ScriptEngine.h"

namespace orvane::shell {

bool jsb_register_all_modules() {
  namespace engine = platform::engine;
  auto& se = engine::ScriptEngine::getInstance();
  se.addBeforeInitHook([] { engine::JSBClassType::init(); });
  se.addBeforeCleanupHook([] {
    auto& script = engine::ScriptEngine::getInstance();
    auto& pool = engine::PoolManager::getInstance().getCurrentPool();
    script.garbageCollect();
    pool.clear();
    script.garbageCollect();
    pool.clear();
  });
  for (auto* module : {
           &engine::jsb_register_global_variables,
           &engine::JSB_register_opengl,
           &engine::register_all_engine,
           &engine::register_all_cocos2dx_manual,
           &engine::register_platform_bindings,
           &engine::register_all_network,
           &engine::register_all_cocos2dx_network_manual,
           &engine::register_all_xmlhttprequest,
           &engine::register_all_extension,
           &engine::register_all_gfx,
           &engine::jsb_register_gfx_manual,
           &engine::register_all_renderer,
           &engine::jsb_register_renderer_manual,
           &engine::register_javascript_objc_bridge,
           &engine::register_all_audioengine,
           &engine::register_all_websocket,
           &engine::register_all_socketio,
           &engine::register_all_cocos2dx_editor_support,
           &engine::register_all_cocos2dx_spine,
           &engine::register_all_spine_manual,
           &engine::register_all_cocos2dx_particle,
       }) {
    se.addRegisterCallback(module);
  }
  se.addAfterCleanupHook([] {
    engine::PoolManager::getInstance().getCurrentPool().clear();
    engine::JSBClassType::destroy();
  });
  return true;
}

}  // namespace orvane::shell
